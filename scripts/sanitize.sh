#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# (its own folder, so the ordinary build is left alone) and runs the whole test suite there.
# Too slow for every change; run it by hand after work on object lifetimes, buffers or casts.
# Arguments go to ctest (for instance -R StartupTest). JOBS sets the parallel jobs (default 3).
#
# TARGETS names test binaries (for instance "test_import test_db"): only they (and what they
# need) are built, and each runs whole, in JOBS shards side by side, instead of every test through
# ctest; the arguments then go to each binary. CI runs it so over the tests of the import, the database
# layer and the print-outs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
jobs="${JOBS:-3}"
"$root/scripts/setup-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
read -r -a targets <<<"${TARGETS:-}"
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "$t"); done
cmake --build "$build" -j"$jobs" "${build_targets[@]}"
# Leaks inside Qt's and the system libraries' own start-up and the engine library kept loaded
# for the program's life are not ours; scripts/lsan.supp names them.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d /tmp/quorvel-xdg.XXXXXX)"
cd "$build"
if ((${#targets[@]} == 0)); then
    exec ctest --output-on-failure -j"$jobs" "$@"
fi
# Each binary in JOBS shards at once (gtest's own sharding: every test in exactly one shard), as
# ctest would run its tests side by side, one binary after the other; a failed shard's whole
# output is shown.
out="$(mktemp -d /tmp/quorvel-sanitize.XXXXXX)"
failed=()
for t in "${targets[@]}"; do
    pids=()
    for ((i = 0; i < jobs; ++i)); do
        GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$i" "$build/tests/$t" "$@" >"$out/$t.$i.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        if wait "${pids[$i]}"; then
            grep -h '^\[  PASSED  \]' "$out/$t.$i.log" | sed "s/^/$t shard $i: /"
        else
            cat "$out/$t.$i.log"
            failed+=("$t shard $i")
        fi
    done
done
if ((${#failed[@]} > 0)); then
    echo "sanitizer run failed: ${failed[*]}" >&2
    exit 1
fi
echo "sanitizer run passed: ${targets[*]}"
