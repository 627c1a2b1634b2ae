#!/bin/bash
# Builds the program and runs its main job under wine64: a sample package is
# made with the tests' writers, the stripped program with a container
# appended (the form in which an update is shipped) is put into it and run
# from there. With a display the user watches and answers; without one the
# dialogs are answered as a person would and a screenshot of the final window
# is saved beside the build. The protocol file is printed, and a last line
# says whether the update succeeded, failed or was cancelled, and where the
# protocol and the screenshot are.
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
# Wine says for every run that it cannot read the label of the Unix root
# drive; that says nothing about the update.
wine() { /usr/lib/wine/wine64 "$@" 2> >(grep -v 'Read access denied for device' >&2); }
if [ -n "$headless" ]; then
  # No window manager on the private display: let Wine place its windows itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
fi
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
update="$(wine "$build/tests/qir_mksample.exe" "$(winpath "$build/app/qirupd.exe")" "$(winpath "$work/sample")" | tr -d '\r')"
package="$work/sample/QIR5"
echo "package: $package"
cd "$package"
program="$(basename "${update//\\//}")"
screenshot=""
if [ -z "$headless" ]; then
  wine "$program"
else
  wine "$program" &
  pid=$!
  # The questions a person answers at the end of a sample run: do not start
  # the package (it is only a stand-in), close error boxes.
  wine "$build/tests/qir_answer.exe" 120 "Запрос=Нет" "Запит=Ні" "Ошибка!=OK" "Помилка!=OK" || true
  sleep 1
  screenshot="$build/run-screenshot.png"
  import -window root "$screenshot" 2>/dev/null || screenshot=""
  wine "$build/tests/qir_answer.exe" --close || true
  sleep 1
  kill $pid 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
fi
protocol="$(ls -t Протокол_*.txt 2>/dev/null | head -1)"
[ -z "$protocol" ] || { echo "--- $protocol"; iconv -f CP1251 -t UTF-8 "$protocol"; }
stop_display
# The protocol's last line tells the end: the mode's closing line after a
# success, the error line of the step that failed after a failure.
last="$( [ -z "$protocol" ] || iconv -f CP1251 -t UTF-8 "$protocol" | tr -d '\r' | tail -1)"
if [ -z "$protocol" ]; then
  result="The update did not end (no protocol was saved)"
elif echo "$last" | grep -Eq '^\.\.\.(Дополнение|Обновление|Доповнення|Оновлення) завершено$'; then
  result="The update succeeded"
elif echo "$last" | grep -Eq '^[0-9.]+ (Ошибка|Помилка)$'; then
  result="The update failed"
else
  result="The update was cancelled"
fi
[ -z "$protocol" ] || result="$result; protocol: $package/$protocol"
[ -z "$screenshot" ] || result="$result; screenshot: $screenshot"
echo "$result"
