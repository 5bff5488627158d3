#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted as .clang-format says. Without clang-format
# on the machine it says so and exits 77, which the test suite counts as skipped.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is not installed: format not checked"; exit 77; }
# Every source below the project's own folders; build trees and the library's stored copies stay out.
mapfile -d '' files < <(find . \( -path './build*' -o -path './.git' \) -prune -o \
                             -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/check-format.$$; then
    grep -E '^[^ ].*: error:' /tmp/check-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    echo "run scripts/check-format.sh --fix"
    rm -f /tmp/check-format.$$
    exit 1
fi
rm -f /tmp/check-format.$$
echo "${#files[@]} files formatted as .clang-format says"
