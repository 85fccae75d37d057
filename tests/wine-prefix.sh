#!/bin/sh
# The private Wine prefix of a build tree (never the user's own) and its
# persistent wineserver.
#   tests/wine-prefix.sh start BUILD_DIR    make the prefix when needed and start
#                                           its persistent server (if not running)
#   tests/wine-prefix.sh stop BUILD_DIR     end the server and every program of the
#                                           prefix (a running service too)
#   tests/wine-prefix.sh running BUILD_DIR  exit 0 when its persistent server runs
# Every failure is reported with Wine's own message and a non-zero exit.
set -e
usage() { echo "usage: tests/wine-prefix.sh start|stop|running BUILD_DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
case "$1" in start|stop|running) ;; *) usage ;; esac
action=$1
given=$2
build=$(cd "$2" && pwd)
export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINESERVER=/usr/lib/wine/wineserver64
wine=/usr/lib/wine/wine64
marker="$WINEPREFIX/.qel-ready"
# the settings below; a prefix made with other settings is made again
settings="qel prefix 2: null graphics, no debugger, service start 60 s"
say() { echo "wine-prefix.sh: $*" >&2; }

# The server of this prefix works in a folder named for the prefix's device
# and inode; its pid, or nothing.
serverPid() {
    [ -d "$WINEPREFIX" ] || return 0
    id=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
    for d in /proc/[0-9]*; do
        case "$(cat "$d/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
        case "$(readlink "$d/cwd" 2>/dev/null)" in
        */"$id") echo "${d#/proc/}"; return 0 ;;
        esac
    done
}
isPersistent() { tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | grep -qx -- '-p'; }

# Runs a Wine command with its output kept; on failure shows it and stops.
run() {
    what=$1
    shift
    out=$(mktemp)
    rc=0
    "$@" >"$out" 2>&1 || rc=$?
    if [ $rc -ne 0 ]; then
        say "$what failed (exit code $rc):"
        cat "$out" >&2
        rm -f "$out"
        exit 1
    fi
    rm -f "$out"
}

# A server left by a short-lived wine call ends a few seconds after its last
# program; one with programs still running is not ours to end.
waitForShortLived() {
    pid=$(serverPid)
    [ -n "$pid" ] || return 0
    isPersistent "$pid" && return 0
    if ! timeout 30 "$WINESERVER" -w; then
        say "a wineserver of this prefix (pid $pid) still serves running programs; end them, or end them all with tests/wine-prefix.sh stop $given"
        exit 1
    fi
}

startServer() {
    for _ in 1 2 3; do
        pid=$(serverPid)
        if [ -n "$pid" ] && isPersistent "$pid"; then
            return 0
        fi
        waitForShortLived
        out=$(mktemp)
        rc=0
        # the server holds whatever output it is given: a file, not a pipe
        "$WINESERVER" -p >"$out" 2>&1 || rc=$?
        if [ $rc -ne 0 ] && [ -z "$(serverPid)" ]; then
            say "the prefix's wineserver did not start (exit code $rc):"
            cat "$out" >&2
            rm -f "$out"
            exit 1
        fi
        rm -f "$out"
    done
    say "no persistent wineserver of this prefix could be started (another one kept starting first)"
    exit 1
}

makePrefix() {
    pid=$(serverPid)
    if [ -n "$pid" ]; then
        if isPersistent "$pid"; then
            say "the prefix is out of date but its wineserver (pid $pid) runs; run tests/wine-prefix.sh stop $given first"
            exit 1
        fi
        waitForShortLived
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    startServer
    run "making the prefix (wineboot -i)" "$wine" wineboot -i
    reg=$(mktemp --suffix=.reg)
    # windows without a display; a crash ends the program at once, with no
    # debugger to freeze it; the service control manager waits 60 s (not
    # Wine's 10 s) for a service started on a busy machine
    cat >"$reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=""
"Auto"="1"

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control]
"ServicesPipeTimeout"="60000"
EOF
    run "the prefix's settings (reg import)" "$wine" reg import "Z:$reg"
    rm -f "$reg"
    # services read their settings when they start: begin again with them
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w
    echo "$settings" >"$marker"
}

case "$action" in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -d "$WINEPREFIX/drive_c/windows/system32" ] ||
       [ "$(cat "$marker" 2>/dev/null)" != "$settings" ]; then
        say "making the prefix $WINEPREFIX"
        makePrefix
    fi
    startServer
    # the server answers and the prefix has its settings
    out=$(mktemp)
    if ! "$wine" reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger >"$out" 2>&1; then
        say "the prefix does not answer:"
        cat "$out" >&2
        rm -f "$out"
        exit 1
    fi
    rm -f "$out"
    ;;
stop)
    pid=$(serverPid)
    [ -z "$pid" ] || "$WINESERVER" -k >/dev/null 2>&1 || true
    [ -z "$pid" ] || "$WINESERVER" -w
    ;;
running)
    pid=$(serverPid)
    [ -n "$pid" ] && isPersistent "$pid"
    ;;
esac
