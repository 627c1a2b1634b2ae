#!/bin/bash
# bench/run.sh [size in MB, default 600]: builds the updater and its
# benchmark, makes a sample package of about that size (a database of 40%
# with a difference, whole-file items and untouched files of 30% each, in
# one file per 2 MB) and prints the speed figures as a table (docs/speed.md
# says what they measure).
# bench/run.sh --built BUILD SIZE: the form the test run uses; nothing is
# built, and the display and Wine of the running tests are used.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$1" = --built ]; then
  build="$2"
  size="$3"
else
  size="${1:-600}"
  bash "$root/scripts/deps.sh"
  build="${QIR_BUILD_ROOT:-$root/build}/x86_64"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQIR_TESTS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target qirupd qir_bench
  . "$root/scripts/display.sh"
  start_display
  trap stop_display EXIT
  # Without a window manager Wine waits for every managed window it hides;
  # that wait is not the updater's.
  "$build/wine-run.sh" C reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
fi
# The work goes below C:\ of the build's own Wine prefix: the update's
# destination dialog starts at the root of the package's drive.
"$build/wine-run.sh" C "$build/tests/qir_bench.exe" "$size" 'C:\qirbench'
