#!/bin/sh
# Runs a Windows program under Wine in the build tree's private prefix.
# The prefix and its persistent wineserver are set up by tests/wine-prefix.sh.
here=$(cd "$(dirname "$0")" && pwd)
: "${QEL_BUILD_DIR:=$here/../build}"
export WINEPREFIX="${WINEPREFIX_QEL:-$QEL_BUILD_DIR/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINESERVER=/usr/lib/wine/wineserver64
exec /usr/lib/wine/wine64 "$@"
