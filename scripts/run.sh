#!/bin/bash
# Builds the program and runs its main job under wine64: a sample package is
# made with the tests' writers, the stripped program with a container
# appended (the form in which an update is shipped) is put into it and run
# from there. With a display the user watches and answers; without one the
# dialogs are answered as a person would, a screenshot of the final window
# is saved beside the build and the protocol file is printed.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
build="${QIR_BUILD_ROOT:-$root/build}/x86_64"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQIR_TESTS=ON \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target qirupd qir_mksample qir_answer
work="$build/run"
rm -rf "$work/sample"
mkdir -p "$work/sample" "$work/home"
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_CTYPE=C.UTF-8
. "$root/scripts/display.sh"
headless=""
[ -n "$DISPLAY" ] || headless=1
start_display
mkdir -p "$WINEPREFIX"
wine=/usr/lib/wine/wine64
if [ -n "$headless" ]; then
  # No window manager on the private display: let Wine place its windows itself.
  $wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
fi
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
update="$($wine "$build/tests/qir_mksample.exe" "$(winpath "$build/app/qirupd.exe")" "$(winpath "$work/sample")" | tr -d '\r')"
package="$work/sample/QIR5"
echo "package: $package"
cd "$package"
program="$(basename "${update//\\//}")"
if [ -z "$headless" ]; then
  $wine "$program"
else
  $wine "$program" &
  pid=$!
  # The questions a person answers at the end of a sample run: do not start
  # the package (it is only a stand-in), close error boxes.
  $wine "$build/tests/qir_answer.exe" 120 "Запрос=Нет" "Запит=Ні" "Ошибка!=OK" "Помилка!=OK" || true
  sleep 1
  import -window root "$build/run-screenshot.png" 2>/dev/null || true
  echo "screenshot: $build/run-screenshot.png"
  $wine "$build/tests/qir_answer.exe" --close || true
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
