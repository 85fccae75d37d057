#!/bin/sh
# Set-up, build, and every test under Wine in the build tree's own prefix.
# Each stage prints one line on standard error; the output ends with ctest's
# summary.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
stage() { echo "test.sh: $*" >&2; }
stage "set-up (packages and third-party sources, only what is missing)"
"$root/scripts/setup.sh"
stage "building"
"$root/scripts/build.sh"
stage "Wine prefix (build/wineprefix; made on its first start)"
started=1
"$root/tests/wine-prefix.sh" running "$root/build" && started=
"$root/tests/wine-prefix.sh" start "$root/build"
stage "running the tests (output in build/ctest.log, shown when they end)"
rc=0
(cd "$root/build" && ctest -j"$(nproc)" --output-on-failure "$@") >"$root/build/ctest.log" 2>&1 || rc=$?
[ -z "$started" ] || "$root/tests/wine-prefix.sh" stop "$root/build"
cat "$root/build/ctest.log"
exit $rc
