#!/usr/bin/env bash
# Runs the libFuzzer target for the integer conversion for a bounded number of inputs,
# starting from the checked-in corpus; new inputs go to OUT_DIR/found.
#   run_fuzz.sh FUZZER OUT_DIR
# FUZZ_RUNS (default 200000) and FUZZ_SEED (default 1) change the run.
#
# Exits 0 when no input failed, and 1 otherwise, with the failing input kept in
# OUT_DIR/artifacts/ (the fuzzer's own exit codes, 77 on a failing input and 70 on a timeout,
# would read as other things to ctest; 77 is a skip there).
set -euo pipefail

fuzzer=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$out/artifacts
mkdir -p "$out/found" "$artifacts"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
"$fuzzer" -runs="${FUZZ_RUNS:-200000}" -seed="${FUZZ_SEED:-1}" -max_len=64 \
    -dict="$here/strtoint.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    -error_exitcode=1 -timeout_exitcode=1 \
    "$out/found" "$here/corpus" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAILED: the fuzzer stopped with status $status; inputs kept in $artifacts:" >&2
    ls -t "$artifacts" >&2 || true
    echo "replay one with: $fuzzer $artifacts/FILE" >&2
    exit 1
fi
