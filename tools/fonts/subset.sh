#!/usr/bin/env bash
# Cuts Debian's Noto fonts down to the characters our texts use: subset.sh
# Reads assets/refdata, writes assets/Fonts/*.ttf|*.otf and assets/Fonts/fonts.json.
# Needs fonts-noto-core, fonts-noto-cjk and python3-fonttools.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/assets/Fonts"
noto=/usr/share/fonts/truetype/noto
cjk=/usr/share/fonts/opentype/noto
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Debian's python carries fonttools even where another python3 comes first on PATH.
py=/usr/bin/python3
[ -x "$py" ] || py="$(command -v python3)"
"$py" -c 'import fontTools' 2>/dev/null || { echo "python3-fonttools is missing" >&2; exit 1; }

# A fixed build date keeps the merged faces byte-identical between runs.
export SOURCE_DATE_EPOCH=1735689600

"$py" "$root/tools/fonts/charset.py" "$root/assets/refdata" "$tmp/chars"

subset() {  # subset SOURCE FONT_NUMBER CHARS_FILE OUTPUT [OPTIONS...]
  # Every layout feature stays: Thai needs its mark positioning and the CJK faces their locl forms.
  "$py" -m fontTools.subset "$1" --font-number="$2" --text-file="$3" --output-file="$4" \
    --layout-features='*' --name-IDs='*' --name-languages='*' --notdef-outline --recalc-bounds "${@:5}"
}

mkdir -p "$out"
rm -f "$out"/*.ttf "$out"/*.otf

for weight in Regular Bold; do
  subset "$noto/NotoSans-$weight.ttf" 0 "$tmp/chars/latin.txt" "$out/NotoSans-$weight.ttf"

  # Thai texts carry digits and Latin punctuation; NotoSansThai has none, so its subset is merged
  # with the matching Latin glyphs into one face. The two hinting programs cannot be merged, so both
  # halves go unhinted and FreeType's own hinter takes over.
  subset "$noto/NotoSansThai-$weight.ttf" 0 "$tmp/chars/thai.txt" "$tmp/thai-$weight.ttf" --no-hinting
  subset "$noto/NotoSans-$weight.ttf" 0 "$tmp/chars/thai.txt" "$tmp/thai-latin-$weight.ttf" --no-hinting
  "$py" -m fontTools.merge --output-file="$out/NotoSansThaiUI-$weight.ttf" \
    "$tmp/thai-$weight.ttf" "$tmp/thai-latin-$weight.ttf"

  # The collections hold one face per region: 0 JP, 1 KR, 2 SC, 3 TC.
  subset "$cjk/NotoSansCJK-$weight.ttc" 2 "$tmp/chars/zh-Hans.txt" "$out/NotoSansSC-$weight.otf"
  subset "$cjk/NotoSansCJK-$weight.ttc" 3 "$tmp/chars/zh-Hant.txt" "$out/NotoSansTC-$weight.otf"
  subset "$cjk/NotoSansCJK-$weight.ttc" 0 "$tmp/chars/ja.txt" "$out/NotoSansJP-$weight.otf"
  subset "$cjk/NotoSansCJK-$weight.ttc" 1 "$tmp/chars/ko.txt" "$out/NotoSansKR-$weight.otf"
done

cat >"$out/fonts.json" <<'JSON'
{
  "faces": {
    "latin":   {"regular": "NotoSans-Regular.ttf",       "bold": "NotoSans-Bold.ttf"},
    "thai":    {"regular": "NotoSansThaiUI-Regular.ttf", "bold": "NotoSansThaiUI-Bold.ttf"},
    "zh-Hans": {"regular": "NotoSansSC-Regular.otf",     "bold": "NotoSansSC-Bold.otf"},
    "zh-Hant": {"regular": "NotoSansTC-Regular.otf",     "bold": "NotoSansTC-Bold.otf"},
    "ja":      {"regular": "NotoSansJP-Regular.otf",     "bold": "NotoSansJP-Bold.otf"},
    "ko":      {"regular": "NotoSansKR-Regular.otf",     "bold": "NotoSansKR-Bold.otf"}
  },
  "languages": {
    "Key": "latin", "DE": "latin", "ES": "latin", "FR": "latin", "ID": "latin", "IT": "latin",
    "PT": "latin", "RU": "latin", "TR": "latin", "VI": "latin",
    "TH": "thai", "CN": "zh-Hans", "ZH_TW": "zh-Hant", "JA": "ja", "KO": "ko"
  },
  "fallback": "latin"
}
JSON
ls -l "$out"
