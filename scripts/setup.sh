#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the program and the tests need.
# "setup.sh fuzz" adds clang with libFuzzer's runtime and llvm-symbolizer for
# the fuzz targets (scripts/fuzz.sh).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev libbenchmark-dev
          xvfb xauth fonts-dejavu-core fonts-liberation2
          dpkg-dev desktop-file-utils appstream shared-mime-info libglib2.0-bin lintian pandoc clang-format)
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-dev llvm); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
