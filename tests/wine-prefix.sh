#!/bin/sh
# Makes the private Wine prefix of the build tree (never the user's own),
# sets it up for headless use and starts its persistent wineserver.
#   tests/wine-prefix.sh start BUILD_DIR | stop BUILD_DIR
set -e
action=$1
build=$(cd "$2" && pwd)
export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINESERVER=/usr/lib/wine/wineserver64
wine=/usr/lib/wine/wine64

case "$action" in
start)
    if [ ! -f "$WINEPREFIX/.qel-ready" ]; then
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        $wine wineboot -i >/dev/null 2>&1 || true
        $WINESERVER -w
        # windows without a display
        $wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        $WINESERVER -w
        touch "$WINEPREFIX/.qel-ready"
    fi
    # persistent server for the whole test run
    $WINESERVER -p >/dev/null 2>&1 || true
    $wine reg query 'HKCU\Software\Wine\Drivers' /v Graphics >/dev/null 2>&1
    ;;
stop)
    $WINESERVER -k >/dev/null 2>&1 || true
    ;;
esac
