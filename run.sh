#!/usr/bin/env bash
# Installs what is missing, builds, stages build/Quorvel/ and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quorvel-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
exec "$root/build/Quorvel/Quorvel" "$@"
