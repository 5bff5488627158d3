#!/usr/bin/env bash
# Installs what is missing, builds the program only (not the tests and benchmarks), stages
# build/Quorvel/ and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
echo "run.sh: checking the Debian packages the build needs..."
"$root/scripts/setup-deps.sh"
echo "run.sh: building the program (${BUILD_TYPE:-RelWithDebInfo}, the same build as ./test.sh) into build/..."
"$root/scripts/build.sh" Quorvel
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quorvel-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
echo "run.sh: starting build/Quorvel/Quorvel"
exec "$root/build/Quorvel/Quorvel" "$@"
