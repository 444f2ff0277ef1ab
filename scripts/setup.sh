#!/usr/bin/env bash
# Installs what building and testing KERFLOW needs on Debian 12.
set -euo pipefail

bash "$(dirname "$0")/install_missing.sh" \
  build-essential cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-translations-l10n libgl-dev xvfb xauth openbox xdg-utils fonts-dejavu-core \
  python3-ezdxf python3-shapely
