#!/usr/bin/env bash
# Builds the libFuzzer target for the integer conversion with clang (outside the g++ build) and
# runs it for a bounded number of inputs, starting from the checked-in corpus.
#   run_fuzz.sh SOURCE_DIR BUILD_DIR
# FUZZ_RUNS (default 200000) and FUZZ_SEED (default 1) change the run. Exits 77, CTest's skip,
# when clang++ or libFuzzer's runtime is not installed.
set -euo pipefail

src=$(cd "$1" && pwd)
out=$2/fuzz
here=$src/tests/fuzz
runs=${FUZZ_RUNS:-200000}
seed=${FUZZ_SEED:-1}

cxx=
for candidate in clang++ clang++-14; do
    command -v "$candidate" >/dev/null && { cxx=$candidate; break; }
done
if [ -z "$cxx" ]; then
    echo "SKIPPED: no clang++ here (Debian package clang)"
    exit 77
fi
runtime=$("$cxx" --print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a
if [ ! -f "$runtime" ]; then
    echo "SKIPPED: libFuzzer's runtime $runtime is missing (Debian package libclang-rt-14-dev)"
    exit 77
fi

mkdir -p "$out/found"
binary=$out/fuzz_strtoint
sources=("$here/fuzz_strtoint.cpp" "$src/src/window/StrToInt.cpp")
stale=0
for f in "${sources[@]}" "$src/src/window/StrToInt.h" "$0"; do
    [ "$binary" -nt "$f" ] || stale=1
done
if [ $stale -eq 1 ]; then
    echo "Building $binary with $cxx"
    # shellcheck disable=SC2046 # pkg-config's flags are meant to split
    "$cxx" -std=c++20 -g -O1 -fPIC -Wall -Wextra -Wpedantic -Werror \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -I"$src/src/window" $(pkg-config --cflags Qt6Core) \
        "${sources[@]}" $(pkg-config --libs Qt6Core) -o "$binary.new"
    mv "$binary.new" "$binary"
fi

# New inputs go to the build tree's folder; the checked-in corpus is only read.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
exec "$binary" -runs="$runs" -seed="$seed" -max_len=64 -dict="$here/strtoint.dict" \
    -artifact_prefix="$out/" -print_final_stats=1 "$out/found" "$here/corpus"
