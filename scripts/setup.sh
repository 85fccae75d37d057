#!/bin/sh
# Installs what the build and the tests need on a fresh Debian 12 machine
# (run as root). Safe to run again: only what is missing is installed. It
# changes no system setting: cmake/mingw64.cmake names the posix-threads
# cross compilers itself.
set -e
need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in cmake make mingw-w64 mingw-w64-tools wine64 libwine-dev googletest sqlite3 libxml2-utils python3; do
    have_pkg "$p" || need="$need $p"
done
command -v node >/dev/null 2>&1 || need="$need nodejs"
command -v npm >/dev/null 2>&1 || need="$need npm"
if [ -n "$need" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq $need >/dev/null
fi
here=$(cd "$(dirname "$0")" && pwd)
"$here/fetch-deps.sh"
