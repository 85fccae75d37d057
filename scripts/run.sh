#!/bin/sh
# Set-up, build, and the main job: the host driving the simulated recorder.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
"$root/tests/wine-prefix.sh" start "$root/build"
rc=0
"$root/tests/wine-run.sh" "$root/build/bin/qelhost.exe" "$@" || rc=$?
"$root/tests/wine-prefix.sh" stop "$root/build"
exit $rc
