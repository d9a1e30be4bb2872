#!/usr/bin/env bash
# Renders the program icon's PNG sizes for the desktop's icon theme from the
# scalable icon next to this script (Debian's librsvg2-bin gives rsvg-convert).
# The PNGs are kept in the repository so that a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
id=example.fromvelmont.QuillmarkTimeSheet
for size in 16 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$id.svg" -o "hicolor/${size}x${size}/apps/$id.png"
done
