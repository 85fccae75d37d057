#!/bin/sh
# Set-up, build, and the benchmark under Wine: the pipe, qelCmd and a status
# getter, each beside the bare cost it rests on.
#   bench.sh [--batches N]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
"$root/tests/wine-prefix.sh" start "$root/build"
rc=0
"$root/tests/wine-run.sh" "$root/build/bin/qelbench.exe" "$@" || rc=$?
"$root/tests/wine-prefix.sh" stop "$root/build"
exit $rc
