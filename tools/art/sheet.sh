#!/usr/bin/env bash
# A labelled contact sheet of every rendered sprite, for looking the set over: sheet.sh OUT.png [PACK]
# Needs ImageMagick (montage).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"; pack="${2:-UI}"
montage -label '%t\n%wx%h' "$root/assets/Atlas/$pack"/*.png -geometry '180x180>+6+6' -tile 8x \
  -background '#86BFA6' -fill '#222' -pointsize 13 "$out"
