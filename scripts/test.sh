#!/bin/sh
# Set-up, build, and every test under Wine in the build tree's own prefix.
# Each stage prints one line on standard error; the output ends with ctest's
# summary, after the list of cases that skipped (they checked nothing). The
# prefix's wineserver is stopped at the end only when this run started it.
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
# the pipe tests need the pipe's name to themselves
if "$root/tests/wine-run.sh" sc query KorvaneDDR 2>/dev/null | grep -qE "RUNNING|START_PENDING"; then
    stage "the hosting service KorvaneDDR runs in this prefix; stop it first: tests/wine-run.sh sc stop KorvaneDDR"
    [ -z "$started" ] || "$root/tests/wine-prefix.sh" stop "$root/build"
    exit 1
fi
stage "running the tests (output in build/ctest.log, shown when they end)"
rc=0
# every test's whole output, passed ones too, lands in LastTest.log
all="$root/build/Testing/Temporary/LastTest.log"
rm -f "$all"
(cd "$root/build" && ctest -j"$(nproc)" --output-on-failure "$@") >"$root/build/ctest.log" 2>&1 || rc=$?
[ -z "$started" ] || "$root/tests/wine-prefix.sh" stop "$root/build"
# the skipped cases and why, from GoogleTest's "Skipped" lines
skipped="$root/build/skipped.log"
awk '
/^[0-9]+\/[0-9]+ Testing: / { exe = $3 }
/^\[ RUN      \] / { why = ""; inskip = 0; next }
/: Skipped$/ { inskip = 1; next }
/^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
    name = $0; sub(/^\[  SKIPPED \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name)
    printf "\t%s %s: %s\n", exe, name, why == "" ? "(no reason given)" : why
    inskip = 0; next
}
inskip && NF { why = why (why == "" ? "" : " ") $0 }
' "$all" >"$skipped" 2>/dev/null || true
summary=$(grep -n '^[0-9]*% tests passed' "$root/build/ctest.log" | head -1 | cut -d: -f1)
if [ -s "$skipped" ] && [ -n "$summary" ]; then
    head -n $((summary - 1)) "$root/build/ctest.log"
    echo "The following cases were SKIPPED (their checks did not run):"
    cat "$skipped"
    echo
    tail -n +"$summary" "$root/build/ctest.log"
else
    cat "$root/build/ctest.log"
    [ ! -s "$skipped" ] || { echo "The following cases were SKIPPED (their checks did not run):"; cat "$skipped"; }
fi
exit $rc
