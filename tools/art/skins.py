#!/usr/bin/env python3
"""Writes the collectable gecko looks, svg/UI/item_<id>.svg, from the mascot by recolouring its skin.

Each look keeps the mascot's shading: every green of the mascot keeps its lightness and takes the look's hue and
saturation (the belly keeps its cream; greys are drawn with little saturation). Run render.sh afterwards.
"""
import colorsys
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
MASCOT = HERE / "svg" / "UI" / "gecko_mascot.svg"

# The mascot's skin greens (body light to rim); the rest of its colours stay.
GREENS = ["#BDEB6E", "#8ED64F", "#6CC33B", "#5DB832", "#4FA82A", "#3E8A22"]

# Item id -> (hue in degrees, saturation 0..1, lightness shift). Item 1 is the mascot itself.
LOOKS = {
    1: None,
    2: (32, 1.00, 0.00),    # orange
    3: (196, 0.80, 0.00),   # sky blue
    4: (265, 0.75, 0.02),   # violet
    5: (352, 0.80, 0.02),   # ruby
    6: (46, 1.00, 0.04),    # gold
    7: (325, 0.75, 0.06),   # pink
    8: (168, 0.65, -0.02),  # teal
    9: (30, 0.10, 0.04),    # stone
    10: (232, 0.45, -0.10), # night
    11: (70, 0.85, 0.02),   # lime
    12: (200, 0.15, 0.14),  # snow
}


def recolour(hex_colour, hue, saturation, shift):
    r, g, b = (int(hex_colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
    _, lightness, _ = colorsys.rgb_to_hls(r, g, b)
    lightness = min(max(lightness + shift, 0.0), 1.0)
    r, g, b = colorsys.hls_to_rgb(hue / 360, lightness, saturation)
    return "#{:02X}{:02X}{:02X}".format(round(r * 255), round(g * 255), round(b * 255))


def main():
    source = MASCOT.read_text(encoding="utf-8")
    for item, look in LOOKS.items():
        text = source
        if look:
            for green in GREENS:
                text = re.sub(green, recolour(green, *look), text, flags=re.IGNORECASE)
        (MASCOT.parent / f"item_{item}.svg").write_text(text, encoding="utf-8")
    print(f"{len(LOOKS)} looks written")


if __name__ == "__main__":
    main()
