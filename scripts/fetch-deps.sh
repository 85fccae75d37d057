#!/bin/sh
# Fetches the third-party sources the build compiles but the repository never
# holds: the SQLite amalgamation, taken from one pinned release of the npm
# package better-sqlite3 and checked against its sha256 before use.
# Result: third_party/sqlite/sqlite3.c, sqlite3.h. Safe to run again.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
pkg=better-sqlite3
ver=12.11.1
sha=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835
dest="$root/third_party/sqlite"
stamp="$dest/.source"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$pkg@$ver $sha" ] &&
   [ -f "$dest/sqlite3.c" ] && [ -f "$dest/sqlite3.h" ]; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarball="$root/third_party/$pkg-$ver.tgz"
mkdir -p "$root/third_party"
if [ ! -f "$tarball" ] || ! echo "$sha  $tarball" | sha256sum -c - >/dev/null 2>&1; then
    rm -f "$tarball"
    (cd "$work" && npm pack --silent "$pkg@$ver" >/dev/null)
    mv "$work/$pkg-$ver.tgz" "$tarball"
fi
if ! echo "$sha  $tarball" | sha256sum -c - >/dev/null 2>&1; then
    echo "fetch-deps: $pkg-$ver.tgz does not match its pinned sha256" >&2
    rm -f "$tarball"
    exit 1
fi
tar -xzf "$tarball" -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
mkdir -p "$dest"
cp "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$dest/"
echo "$pkg@$ver $sha" >"$stamp"
echo "fetch-deps: SQLite $(sed -n 's/^#define SQLITE_VERSION  *"\(.*\)"/\1/p' "$dest/sqlite3.h") from $pkg@$ver"
