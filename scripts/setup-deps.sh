#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing,
# so a machine that has them all goes straight on to the build.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config ccache libgtest-dev qt6-base-dev qt6-charts-dev
          libqt6opengl6-dev qt6-translations-l10n libsqlcipher-dev libsodium-dev
          xvfb xauth fonts-wqy-microhei adwaita-icon-theme poppler-utils qpdf mdbtools-dev mdbtools sqlcipher
          clang-format)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
