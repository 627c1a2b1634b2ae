#!/bin/bash
# build.sh ARCH [cmake options...]: configures and builds one target into build/ARCH.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
arch="$1"; shift
out="${QIR_BUILD_ROOT:-$root/build}/$arch"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" "$@" >/dev/null
cmake --build "$out" -j"$(nproc)"
