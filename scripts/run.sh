#!/usr/bin/env bash
# Builds the application and starts it, with an engine file to open when one is given:
#   bash scripts/run.sh [file]
# On a fresh Debian 12 machine it first installs what is missing (as root), or names the missing packages
# and stops (otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display: run this in a desktop session, or install a virtual display and start it there:" >&2
    echo "  apt-get install xvfb xauth" >&2
    echo "  xvfb-run -a bash scripts/run.sh ${1:-}" >&2
    exit 2
fi

packages=(cmake g++ make pkg-config qtbase5-dev libqwt-qt5-dev fonts-dejavu-core)
source scripts/packages.sh
ensure_packages "${packages[@]}"

# A file given relative to the caller's folder must still be found after the change of folder above.
file=()
if [[ $# -gt 0 ]]; then
    file=("$(cd "$OLDPWD" && realpath -m -- "$1")")
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOV_TESTS=OFF -DOV_BENCH=OFF
cmake --build build --parallel "$(nproc)" --target qtovinta
exec build/src/qtovinta "${file[@]}"
