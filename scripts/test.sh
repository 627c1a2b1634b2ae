#!/bin/bash
# Builds both targets and runs every test suite under wine64 (the 64-bit
# build; the 32-bit release build must compile and link).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
build="${QIR_BUILD_ROOT:-$root/build}"
# QIR_SKIP_I686=1 skips the release build while iterating on one suite.
# Here a warning fails the build, so that none comes back unseen.
[ -n "$QIR_SKIP_I686" ] || bash "$root/scripts/build.sh" i686 -DQIR_TESTS=OFF -DQIR_WERROR=ON
bash "$root/scripts/build.sh" x86_64 -DQIR_TESTS=ON -DQIR_WERROR=ON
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
# A program that crashes prints its backtrace and ends, in place of Wine's
# crash window waiting for a click until the test times out.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
# Two more drives, each on a folder of its own: Q:, where the power-loss
# proofs put an update's new folder, and R:, which holds the desktop (its
# shell folder in the prefix's registry), so that the package, the new
# folder and the shortcut each lie on a drive of their own and the proofs
# see what each drive keeps of its own changes of names.
# Wine learns its drives when its services start: a drive linked after
# that is missing from the destination dialog's list of drives until they
# start again (as in a new prefix), so they start again once a link is new.
relinked=""
for drive in q r; do
  mkdir -p "$wineroot/drive_$drive"
  if [ "$(readlink "$WINEPREFIX/dosdevices/$drive:")" != "$wineroot/drive_$drive" ]; then
    ln -sfn "$wineroot/drive_$drive" "$WINEPREFIX/dosdevices/$drive:"
    relinked=1
  fi
done
if [ -n "$relinked" ]; then
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 || true
fi
export QIR_SECOND_DRIVE='Q:'
mkdir -p "$wineroot/drive_r/Desktop"
folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
/usr/lib/wine/wine64 reg add "$folders\User Shell Folders" /v Desktop /t REG_EXPAND_SZ /d 'R:\Desktop' /f \
  >/dev/null 2>&1 || true
/usr/lib/wine/wine64 reg add "$folders\Shell Folders" /v Desktop /d 'R:\Desktop' /f >/dev/null 2>&1 || true
# Wine's desktop process inherits the output of the process that started it
# and lives until a second after the last process using the desktop: one
# started by a test keeps ctest waiting on that test until the other suites
# are done. A process of the script's own, with no output, holds it for the
# whole run (tests/support/sample/HoldDesktop.cpp).
ready="$wineroot/desktop.ready"
rm -f "$ready"
/usr/lib/wine/wine64 "$build/x86_64/tests/qir_hold_desktop.exe" "Z:${ready//\//\\}" \
  </dev/null >/dev/null 2>&1 &
holder=$!
for _ in $(seq 300); do [ -e "$ready" ] && break; sleep 0.1; done
status=0
(cd "$build/x86_64" && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
kill "$holder" 2>/dev/null || true
/usr/lib/wine/wineserver -k 2>/dev/null || true
stop_display
exit $status
