#!/bin/sh
# Runs a Windows program under Wine in the build tree's private prefix.
# The prefix and its persistent wineserver are set up by tests/wine-prefix.sh.
here=$(cd "$(dirname "$0")" && pwd)
: "${QEL_BUILD_DIR:=$here/../build}"
export WINEPREFIX="${WINEPREFIX_QEL:-$QEL_BUILD_DIR/wineprefix}"
export WINEARCH=win64
# Wine's own noise off, but its loader errors on: a program that cannot
# start names the library it did not find
export WINEDEBUG="${WINEDEBUG:--all,err+module}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINESERVER=/usr/lib/wine/wineserver64
exec /usr/lib/wine/wine64 "$@"
