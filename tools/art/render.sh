#!/usr/bin/env bash
# Renders every SVG under tools/art/svg/<Pack>/ to assets/Atlas/<Pack>/<name>.png at twice its size and
# writes assets/Atlas/<Pack>/atlas.json with the nine-slice borders in pixels.
# A sprite's border comes from its root attribute data-border="left top right bottom" (SVG units).
# Needs rsvg-convert (Debian's librsvg2-bin) and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
src="$root/tools/art/svg"
zoom=2

for pack_dir in "$src"/*/; do
  pack="$(basename "$pack_dir")"
  out="$root/assets/Atlas/$pack"
  mkdir -p "$out"
  # Sprites whose source is gone go too.
  find "$out" -maxdepth 1 -name '*.png' -delete
  for svg in "$pack_dir"*.svg; do
    name="$(basename "$svg" .svg)"
    rsvg-convert --zoom "$zoom" "$svg" -o "$out/$name.png"
  done
  python3 - "$pack_dir" "$out/atlas.json" "$zoom" <<'PY'
import json, pathlib, re, sys
src, manifest, zoom = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), float(sys.argv[3])
sprites = {}
for svg in sorted(src.glob("*.svg")):
    match = re.search(r'<svg[^>]*\sdata-border="([^"]*)"', svg.read_text(encoding="utf-8"))
    border = [0, 0, 0, 0]
    if match:
        values = [float(v) for v in match.group(1).split()]
        if len(values) != 4:
            sys.exit(f"{svg}: data-border needs four numbers")
        border = [int(round(v * zoom)) for v in values]
    sprites[svg.stem] = {"border": border}
rows = [f'    {json.dumps(name)}: {{"border": {json.dumps(value["border"])}}}' for name, value in sprites.items()]
manifest.write_text('{\n  "sprites": {\n' + ",\n".join(rows) + "\n  }\n}\n", encoding="utf-8")
print(f"{manifest.parent.name}: {len(sprites)} sprites")
PY
done
