#!/usr/bin/env bash
# Renders the icon sources in resources/svg/ to the PNG files that ovqt.qrc compiles into the program,
# and draws the busy animation progress.gif. The generated files are kept in the repository, so a build
# needs neither tool; run this again after changing a source.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v rsvg-convert >/dev/null; then
    echo "rsvg-convert is missing: install the Debian package librsvg2-bin" >&2
    exit 1
fi

# Size of the rendered picture: given in the name (QtOvinta-64x64), 16 for the indicator lights,
# 32 for every other icon (Qt scales icons down, not up, without blurring).
size_of() {
    local name="$1"
    if [[ "$name" =~ -([0-9]+)x([0-9]+)$ ]]; then
        echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    elif [[ "$name" == led-* ]]; then
        echo "16 16"
    else
        echo "32 32"
    fi
}

count=0
for svg in resources/svg/*.svg; do
    name="$(basename "$svg" .svg)"
    read -r width height < <(size_of "$name")
    rsvg-convert --width "$width" --height "$height" --format png --output "resources/$name.png" "$svg"
    count=$((count + 1))
done
echo "rendered $count icons"

python3 scripts/make-progress-gif.py resources/progress.gif
