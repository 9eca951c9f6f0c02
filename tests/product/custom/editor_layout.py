#!/usr/bin/env python3
"""The product editor's control tree, worked out from the definition file
and the image list alone: one line per control in document order (kind,
target, position and size at 1024 pixels wide, scale pair), as the editor
test dumps it. Checks the layout's rules on the way and exits non-zero with
a message when one fails; images of the list that no element uses are
listed on stderr.

usage: editor_layout.py DEFINITION.xml MEmbeddedImageList.h
"""
import re
import sys
import xml.etree.ElementTree as ET

KEYWORDS = {"presetprev", "presets", "presetnext", "panic", "bypass", "a", "b", "copyab", "www"}
DESIGN = (2048, 768)
WIDTH = 1024
CORNER = 48


def images(path):
    text = open(path, encoding="utf-8").read()
    block = text[text.index("#define MSKIN_IMAGES"):text.index("#define MFILE_ICONS")]
    return {m.group(1): (int(m.group(2)), int(m.group(3)))
            for m in re.finditer(r"X\((\w+), (\d+), (\d+)\)", block)}


def fail(message):
    sys.exit("editor_layout: " + message)


def pair(text):
    x, y = text.split(",")
    return int(x), int(y)


def image_size(listed, element, name):
    if name not in listed:
        fail(f"image {name} of control {element.get('target')} is not in the list")
    return listed[name]


def design_size(listed, element, kind, keyword):
    if "size" in element.attrib and kind not in ("knob", "switch"):
        return pair(element.get("size"))
    arc = any(k in element.attrib for k in ("imagearc", "imagerotated", "imagehighlight"))
    name = next(element.get(k) for k in ("image", "imagerotated", "imagearc", "imagehighlight") if k in element.attrib)
    w, h = image_size(listed, element, name)
    for k in ("imagearc",):
        if k in element.attrib:
            image_size(listed, element, element.get(k))
    # The knob's frame rules: "count" divides the image, else "height" must,
    # else one frame with an arc and square frames without (a knob), two
    # frames (a switch, which has no square frames).
    if "count" in element.attrib:
        frame = h // max(1, int(element.get("count")))
    elif "height" in element.attrib:
        frame = int(element.get("height"))
        if frame <= 0 or h % frame != 0:
            fail(f"Incorrect image size {w},{h} not vertically divisible by ImageHeight {frame}.")
    elif kind == "switch":
        frame = h if arc else h // 2
    else:
        frame = h if arc else h // max(1, h // w)
    if "size" in element.attrib:
        return pair(element.get("size"))
    return w, frame


def main():
    root = ET.parse(sys.argv[1]).getroot()
    listed = images(sys.argv[2])
    scale = WIDTH / DESIGN[0]
    used = set()
    covered = set()
    keywords = set()
    for element in root.iter("control"):
        for k in ("image", "imagearc", "imagehighlight"):
            if k in element.attrib:
                used.add(element.get(k))
                image_size(listed, element, element.get(k))
        target = element.get("target")
        keyword = not target.isdigit()
        kind = element.get("type", "")
        if keyword:
            keywords.add(target)
            kind = "presetname" if target == "presets" else "switch"
        elif kind == "":
            kind = "knob"
        if kind not in ("knob", "switch", "units", "slider", "menu", "xypad", "presetname"):
            fail(f"control {target} has a kind the product does not use: {kind}")
        if not keyword:
            covered.add(int(target))
            if "target2" in element.attrib:
                covered.add(int(element.get("target2")))
        x, y = pair(element.get("pos"))
        w, h = design_size(listed, element, kind, keyword)
        if x < 0 or y < 0 or x + w > DESIGN[0] or y + h > DESIGN[1]:
            fail(f"control {target} at {x},{y} ({w}x{h}) lies outside the background")
        if x + w > DESIGN[0] - CORNER and y + h > DESIGN[1] - CORNER:
            fail(f"control {target} at {x},{y} takes the resize corner")
        # Python's round gives ties to even, as the editor does. The action
        # buttons keep their own scale pair; the preset name's text scales
        # with the editor as every other text does.
        scaled = not keyword or kind == "presetname"
        print(f"{kind} {target} {round(x * scale)},{round(y * scale)} "
              f"{round(w * scale)}x{round(h * scale)} {'0.50' if scaled else '-'}")
    if keywords != KEYWORDS:
        fail(f"keyword targets {sorted(keywords)}")
    missing = set(range(1, int(root.get("publicmulti")) + 1)) - covered
    if missing:
        fail(f"multiparameters without a control: {sorted(missing)}")
    for name in sorted(set(listed) - used - {root.get("Background", "plugin")}):
        print(f"unused image {name}", file=sys.stderr)


if __name__ == "__main__":
    main()
