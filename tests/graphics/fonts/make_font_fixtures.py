#!/usr/bin/env python3
"""Writes the font fixtures of the font tests with fontTools.

Small TrueType files whose names and style bits are set by hand, so that
the tests know what FreeType must report without reading our own output:

  Fixture-Regular.ttf      family "Fixture", style "Regular", no style bits
  Fixture-Bold.ttf         family "Fixture", style "Bold", bold bit
  Fixture-Italic.ttf       family "Fixture", style "Italic", italic bit
  Fixture-BoldItalic.ttf   family "Fixture", style "Bold Italic", both bits
  Fixture-Condensed.ttf    family "Fixture", style "Condensed", no style bits
  Nameless.ttf             no family name at all

Each has glyphs for "A" (a filled box, advance 600 units of 1000) and the
space (advance 250), nothing else.
"""
import argparse
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FILES = [
    # file, family, style, bold, italic
    ("Fixture-Regular.ttf", "Fixture", "Regular", False, False),
    ("Fixture-Bold.ttf", "Fixture", "Bold", True, False),
    ("Fixture-Italic.ttf", "Fixture", "Italic", False, True),
    ("Fixture-BoldItalic.ttf", "Fixture", "Bold Italic", True, True),
    ("Fixture-Condensed.ttf", "Fixture", "Condensed", False, False),
    ("Nameless.ttf", None, None, False, False),
]


def box_glyph():
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((550, 700))
    pen.lineTo((550, 0))
    pen.closePath()
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def build(path, family, style, bold, italic):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "space", "A"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x41: "A"})
    fb.setupGlyf({".notdef": empty_glyph(), "space": empty_glyph(), "A": box_glyph()})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "space": (250, 0), "A": (600, 50)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    names = {}
    if family is not None:
        names = {"familyName": family, "styleName": style, "uniqueFontIdentifier": family + " " + style,
                 "fullName": family + " " + style, "psName": (family + "-" + style).replace(" ", "")}
    fb.setupNameTable(names)
    selection = (1 if italic else 0) | (32 if bold else 0)
    if selection == 0:
        selection = 64  # regular
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                fsSelection=selection, usWeightClass=700 if bold else 400)
    fb.setupPost()
    fb.font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    if family is None:
        # Leave no name at all that FreeType could take as the family.
        fb.font["name"].names = []
    # Fixed time stamps: the same bytes at every run.
    fb.font["head"].created = fb.font["head"].modified = 0x7C259DC0
    fb.font.recalcTimestamp = False
    fb.save(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True, help="folder to write the fixtures into")
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    for name, family, style, bold, italic in FILES:
        build(os.path.join(args.output, name), family, style, bold, italic)


if __name__ == "__main__":
    main()
