#!/usr/bin/env python3
"""Writes, per font face, the characters our interface texts need: charset.py REFDATA_DIR OUT_DIR.

The language table's columns decide the face (Thai text in the Thai face, and so on); every other table
and every Latin, Cyrillic or Vietnamese column feed the Latin face. Each face also gets printable ASCII
and the display names of the languages it shows in the language list.
"""
import pathlib
import sys
import unicodedata

FACE_OF_COLUMN = {
    "Key": "latin", "DE": "latin", "ES": "latin", "FR": "latin", "ID": "latin", "IT": "latin",
    "PT": "latin", "RU": "latin", "TR": "latin", "VI": "latin",
    "TH": "thai", "CN": "zh-Hans", "ZH_TW": "zh-Hant", "JA": "ja", "KO": "ko",
}
FACES = ["latin", "thai", "zh-Hans", "zh-Hant", "ja", "ko"]
CJK_FACES = ["zh-Hans", "zh-Hant", "ja", "ko"]

# The language list names every language in its own script.
DISPLAY_NAMES = {
    "latin": ["English", "Deutsch", "Español", "français", "Bahasa Indonesia", "Italiano", "português",
              "русский", "Türk", "Tiếng Việt"],
    "thai": ["ไทย"],
    "zh-Hans": ["简体中文"], "zh-Hant": ["繁體中文"], "ja": ["日本語"], "ko": ["한국인"],
}

ASCII = "".join(chr(c) for c in range(0x20, 0x7F))

# Characters the shaper splits into others before it looks up glyphs: Thai SARA AM becomes NIKHAHIT
# followed by SARA AA, so the subset needs those two as well.
SHAPER_DECOMPOSITIONS = {"\u0e33": "\u0e4d\u0e32"}


def ranges(*spans):
    return "".join(chr(c) for lo, hi in spans for c in range(lo, hi + 1))


# Until the texts exist: the alphabets our languages are written in.
FALLBACK = {
    "latin": ranges((0xA0, 0xFF), (0x100, 0x17F), (0x1A0, 0x1B0), (0x300, 0x303), (0x309, 0x309),
                    (0x323, 0x323), (0x400, 0x45F), (0x1EA0, 0x1EF9), (0x2013, 0x2014), (0x2018, 0x201D),
                    (0x2022, 0x2022), (0x2026, 0x2026)),
    "thai": ranges((0xE01, 0xE3A), (0xE3F, 0xE5B)),
}


def read_rows(path):
    lines = [line.rstrip("\r") for line in path.read_text(encoding="utf-8-sig").split("\n") if line]
    return lines


def collect(refdata):
    chars = {face: set() for face in FACES}
    found_language = False
    for path in sorted(refdata.glob("*")):
        if path.suffix not in (".txt", ".tsv", ".bytes") or not path.is_file():
            continue
        lines = read_rows(path)
        if len(lines) < 2:
            continue
        columns = [name.strip() for name in lines[1].split("\t")]
        is_language = path.stem == "language"
        found_language |= is_language
        for line in lines[2:]:
            for i, field in enumerate(line.split("\t")):
                column = columns[i] if i < len(columns) else ""
                face = FACE_OF_COLUMN.get(column, "latin") if is_language else "latin"
                chars[face].update(field)
    return chars, found_language


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: charset.py REFDATA_DIR OUT_DIR")
    refdata, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    chars, found_language = collect(refdata) if refdata.is_dir() else ({f: set() for f in FACES}, False)
    if not found_language:
        print("no language table yet: using the alphabets of our languages", file=sys.stderr)
        for face, text in FALLBACK.items():
            chars[face].update(text)
    for face in FACES:
        chars[face].update(ASCII)
        for name in DISPLAY_NAMES[face]:
            chars[face].update(name)
    for face in CJK_FACES:
        for other in CJK_FACES:
            for name in DISPLAY_NAMES[other]:
                chars[face].update(name)
    for face in FACES:
        for char, parts in SHAPER_DECOMPOSITIONS.items():
            if char in chars[face]:
                chars[face].update(parts)
    for face in FACES:
        text = "".join(sorted(c for c in chars[face] if unicodedata.category(c) != "Cc"))
        (out / f"{face}.txt").write_text(text, encoding="utf-8")
        print(f"{face}: {len(text)} characters", file=sys.stderr)


if __name__ == "__main__":
    main()
