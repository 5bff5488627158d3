#!/usr/bin/env bash
# Installs what is missing, builds the program and qvimport (not the tests and benchmarks), stages
# build/Quorvel/ and starts the program. When it makes the data file it shows the built-in
# administrator's new password once, as the last line before the program starts, and only to a
# person at the terminal.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
data="$root/build/Quorvel/data/Quorvel.zid"
echo "run.sh: checking the Debian packages the build needs..."
"$root/scripts/setup-deps.sh"
echo "run.sh: building the program (${BUILD_TYPE:-RelWithDebInfo}, the same build as ./test.sh) into build/..."
admin_password=""
if [ ! -e "$data" ] && [ -t 1 ] && [ -z "${QUORVEL_ADMIN_PASSWORD:-}" ]; then
    # Made here, before the staging would make it without showing the password anywhere.
    "$root/scripts/build.sh" qvdbbuild
    admin_password=$(LC_ALL=C tr -dc 'A-HJ-NP-Za-km-z2-9' < <(head -c 512 /dev/urandom))
    admin_password=${admin_password:0:12}
    printf '%s\n' "$admin_password" | "$root/build/bin/qvdbbuild" "$data" --admin-password-stdin
fi
show_password() {
    if [ -n "$admin_password" ]; then
        echo "run.sh: new data file; administrator QORBEX password (shown only now, change it with build/bin/qvdbbuild --set-admin-password $data): $admin_password"
    fi
}
if ! "$root/scripts/build.sh" Quorvel qvimport; then
    show_password # the data file is made; its password must not be lost with the failed build
    exit 1
fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quorvel-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
echo "run.sh: starting build/Quorvel/Quorvel"
show_password
exec "$root/build/Quorvel/Quorvel" "$@"
