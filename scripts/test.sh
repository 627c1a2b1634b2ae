#!/bin/bash
# Builds both targets and runs every test suite under wine64 (the 64-bit
# build; the 32-bit release build must compile and link).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
build="${QIR_BUILD_ROOT:-$root/build}"
# QIR_SKIP_I686=1 skips the release build while iterating on one suite.
[ -n "$QIR_SKIP_I686" ] || bash "$root/scripts/build.sh" i686 -DQIR_TESTS=OFF
bash "$root/scripts/build.sh" x86_64 -DQIR_TESTS=ON
. "$root/scripts/display.sh"
start_display
wineroot="$build/x86_64/wine"
mkdir -p "$wineroot/home"
export WINEPREFIX="$wineroot/prefix" HOME="$wineroot/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# One wineserver for the whole run; the prefix is made once.
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
# Without a window manager, Wine waits two seconds for every managed
# window it hides; the tests' windows need no window manager.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
# The first window of the prefix starts Wine's desktop process, which lives
# on with the output of whoever started it; start it here, so that ctest
# does not wait on a test's output for the whole run.
first_test="$(ls "$build"/x86_64/tests/test_*.exe 2>/dev/null | head -1)"
[ -z "$first_test" ] || /usr/lib/wine/wine64 "$first_test" --gtest_list_tests >/dev/null 2>&1 || true
status=0
(cd "$build/x86_64" && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
/usr/lib/wine/wineserver -k 2>/dev/null || true
stop_display
exit $status
