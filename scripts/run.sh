#!/bin/bash
# Builds the program and runs its main job under wine64. With a display the
# user watches and answers; without one it runs under an Xvfb of its own,
# saves a screenshot of the final window beside the build and prints the
# protocol file.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" x86_64 -DQIR_TESTS=OFF
build="${QIR_BUILD_ROOT:-$root/build}/x86_64"
work="$build/run"
rm -rf "$work/package"
mkdir -p "$work/package" "$work/home"
cp "$build/app/qirupd.exe" "$work/package/qirupd.exe"
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
. "$root/scripts/display.sh"
headless=""
[ -n "$DISPLAY" ] || headless=1
start_display
mkdir -p "$WINEPREFIX"
if [ -n "$headless" ]; then
  # No window manager on the private display: let Wine place its windows itself.
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
fi
cd "$work/package"
if [ -z "$headless" ]; then
  /usr/lib/wine/wine64 qirupd.exe
else
  /usr/lib/wine/wine64 qirupd.exe &
  pid=$!
  # Wait for the run to end: the protocol file appears when it does.
  for _ in $(seq 120); do
    ls Протокол_*.txt >/dev/null 2>&1 && break
    sleep 0.5
  done
  sleep 2
  import -window root "$build/run-screenshot.png" 2>/dev/null || true
  echo "screenshot: $build/run-screenshot.png"
  # Close the log window with its end button (Enter presses it).
  xdotool search --name "^$" key Return >/dev/null 2>&1 || true
  sleep 1
  kill $pid 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
fi
for f in Протокол_*.txt; do
  [ -e "$f" ] || continue
  echo "--- $f"
  iconv -f CP1251 -t UTF-8 "$f"
done
stop_display
