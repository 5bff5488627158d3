#!/usr/bin/env bash
# Configures and builds into build/ with Ninja; ccache is used when present. Arguments name the
# targets to build (all when none); JOBS sets the parallel jobs (default: every core). The build
# type is the same for every caller (run.sh, test.sh), so switching between them never rebuilds
# everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$root/build" -j"${JOBS:-$(nproc)}" "${targets[@]}"
