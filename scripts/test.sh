#!/bin/sh
# Set-up, build, and every test under Wine in the build tree's own prefix.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/tests/wine-prefix.sh" start "$root/build"
rc=0
(cd "$root/build" && ctest -j"$(nproc)" --output-on-failure "$@") >"$root/build/ctest.log" 2>&1 || rc=$?
"$root/tests/wine-prefix.sh" stop "$root/build"
cat "$root/build/ctest.log"
exit $rc
