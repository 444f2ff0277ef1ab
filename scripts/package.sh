#!/usr/bin/env bash
# Builds KERFLOW's Debian package and prints its path as the last line.
# Installs what it needs (the build tools, and the tools that draw the icon
# and check the package), builds in build-package, and checks the package
# with desktop-file-validate and lintian, failing on any lintian error.
#   bash scripts/package.sh
#   sudo apt-get install ./build-package/kerflow_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/install_missing.sh librsvg2-bin desktop-file-utils lintian dpkg-dev file

umask 022  # files 644, folders 755 in the package
dir=build-package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKERFLOW_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/kerflow_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/kerflow_*.deb)

desktop-file-validate packaging/kerflow.desktop
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >&2 || {
  echo "package.sh: lintian found errors in $deb" >&2
  exit 1
}
realpath "$deb"
