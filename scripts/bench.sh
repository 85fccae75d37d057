#!/bin/sh
# Set-up, build, and the benchmark under Wine: the pipe, qelCmd and a status
# getter, each beside the bare cost it rests on.
#   bench.sh [--batches N]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
case "$#:$1:$2" in
0::) ;;
2:--batches:*[!0-9]*|2:--batches:|2:--batches:0*) echo "usage: scripts/bench.sh [--batches N] (N a whole number above 0)" >&2; exit 2 ;;
2:--batches:*) ;;
*) echo "usage: scripts/bench.sh [--batches N] (N a whole number above 0)" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
started=1
"$root/tests/wine-prefix.sh" running "$root/build" && started=
"$root/tests/wine-prefix.sh" start "$root/build"
rc=0
"$root/tests/wine-run.sh" "$root/build/bin/qelbench.exe" "$@" || rc=$?
[ -z "$started" ] || "$root/tests/wine-prefix.sh" stop "$root/build"
exit $rc
