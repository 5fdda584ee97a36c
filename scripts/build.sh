#!/usr/bin/env bash
# Configures and builds the whole tree into ./build (or $KWO_BUILD_DIR);
# with target names as arguments (scripts/build.sh demo), only those.
# A new build folder is made with clang when it is installed (scripts/deps.sh
# installs it): it compiles the tree with about a tenth less processor time
# than GCC and in less memory. CC and CXX, when set, choose instead; a folder
# keeps the compiler it was first configured with. The ThreadSanitizer
# checking build (scripts/sanitize.sh) is made with GCC, so both compilers
# build the SDK.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
build="${KWO_BUILD_DIR:-$root/build}"
if [ -z "${CC:-}${CXX:-}" ] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
