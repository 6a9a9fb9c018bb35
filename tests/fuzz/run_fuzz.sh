#!/usr/bin/env bash
# Runs the libFuzzer target for the integer conversion for a bounded number of inputs,
# starting from the checked-in corpus; new inputs and any crash go to OUT_DIR.
#   run_fuzz.sh FUZZER OUT_DIR
# FUZZ_RUNS (default 200000) and FUZZ_SEED (default 1) change the run.
set -euo pipefail

fuzzer=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/found"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
exec "$fuzzer" -runs="${FUZZ_RUNS:-200000}" -seed="${FUZZ_SEED:-1}" -max_len=64 \
    -dict="$here/strtoint.dict" -artifact_prefix="$out/" -print_final_stats=1 \
    "$out/found" "$here/corpus"
