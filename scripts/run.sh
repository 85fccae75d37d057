#!/bin/sh
# Set-up, build, and the main job: the host driving the simulated recorder.
#   run.sh            a session through the channel interface
#   run.sh records    the same host walking raw records over qelCmd
#   run.sh shared     two processes: a server host and a client driving its channels
# Each stage prints one line on standard error; the build's own output goes
# to build/build.log. The prefix's wineserver is stopped at the end only when
# this run started it.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
stage() { echo "run.sh: $*" >&2; }
case "$#:$1" in
0:|1:records|1:shared) ;;
*) echo "usage: scripts/run.sh [records|shared]" >&2; exit 2 ;;
esac

stage "set-up (packages and third-party sources, only what is missing)"
"$root/scripts/setup.sh"
mkdir -p "$root/build"
log="$root/build/build.log"
stage "building (a first build takes a few minutes; output in build/build.log)"
if ! "$root/scripts/build.sh" >"$log" 2>&1; then
    stage "the build failed: see $log"
    exit 1
fi
stage "Wine prefix (build/wineprefix; made on its first start)"
started=1
"$root/tests/wine-prefix.sh" running "$root/build" && started=
"$root/tests/wine-prefix.sh" start "$root/build"
run="$root/tests/wine-run.sh"
host="$root/build/bin/qelhost.exe"
stage "running qelhost.exe${1:+ ($1)}"
rc=0
if [ "$1" = "shared" ]; then
    work=$(mktemp -d)
    mkfifo "$work/stdin"
    # the server serves until a line arrives on its standard input
    "$run" "$host" --serve <"$work/stdin" >"$work/server.log" 2>&1 &
    server=$!
    exec 3>"$work/stdin"
    for _ in $(seq 1 100); do
        grep -q "serving" "$work/server.log" 2>/dev/null && break
        sleep 0.2
    done
    echo "--- server:"
    cat "$work/server.log"
    echo "--- client:"
    "$run" "$host" --client || rc=$?
    echo >&3
    exec 3>&-
    wait "$server" || rc=$?
    echo "--- server after the client:"
    sed -n '/serving/,$p' "$work/server.log" | tail -n +2
    rm -rf "$work"
else
    "$run" "$host" "$@" || rc=$?
fi
[ -z "$started" ] || "$root/tests/wine-prefix.sh" stop "$root/build"
exit $rc
