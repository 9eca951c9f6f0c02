#!/usr/bin/env python3
"""Rows and hit tests of a tree control over one 3-level definition,
computed from the tree rules independently of the C++ code:

  shown items  the root when "showroot" is on, else the root's children;
               below every shown item that is open its children in order
               (a closed item hides its whole subtree). The "open"
               attribute of "treecontrol" opens every item below the root
               when non-zero and closes only the top-level items when 0.
  rows         row r of the window is the r-th shown item from the top.
  opener hit   an item with children, x in [d, d + indent] with
               d = margin + indent * (level - (0 if showroot else 1)).
  check hit    check boxes on, an item with a check box, x in [c, c + box]
               with c = margin + indent * (level + (1 if showroot else 0)).
  (x measured from the client area's left edge, y from its top; a row is
  item_height pixels high.)

Output (text, one record per line): "xml <definition>", then for every
case "case <showroot> <open>" ("-" for no attribute), its rows
"row <index> <level> <text>", the hidden items "hidden <text>", and the
hits "hit <x> <y> <opener text or -> <check text or ->".
"""
import argparse
import xml.etree.ElementTree as ET

DEFINITION = (
    '<item text="Root">'
    '<item text="Alpha" check="1">'
    '<item text="Alpha one" open="0"><item text="Alpha one a"/><item text="Alpha one b" check="2"/></item>'
    '<item text="Alpha two"><item text="Alpha two a"/></item>'
    '</item>'
    '<item text="Beta" open="0" enabled="0"><item text="Beta one"/></item>'
    '<item text="Gamma" hascheckbox="0"><item text="Gamma one"><item text="Gamma one a"/></item></item>'
    '</item>'
)
MARGIN, INDENT, BOX, ITEM_HEIGHT = 2, 14, 9, 16


class Item:
    def __init__(self, element, level, parent):
        self.text = element.get("text", "")
        self.level = level
        self.parent = parent
        self.open = int(element.get("open", "1")) != 0
        self.checkbox = int(element.get("hascheckbox", "1")) != 0
        self.children = [Item(child, level + 1, self) for child in element if child.tag == "item"]

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()


def shown(root, showroot):
    rows = []

    def visit(item):
        rows.append(item)
        if item.open:
            for child in item.children:
                visit(child)

    if showroot:
        visit(root)
    else:
        for child in root.children:
            visit(child)
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    lines = ["xml " + DEFINITION]
    for showroot in (1, 0):
        for open_attribute in ("-", "0", "1"):
            root = Item(ET.fromstring(DEFINITION), 0, None)
            if open_attribute == "1":
                for item in root.walk():
                    if item is not root:
                        item.open = True
            elif open_attribute == "0":
                for child in root.children:
                    child.open = False
            rows = shown(root, showroot)
            lines.append("case %d %s" % (showroot, open_attribute))
            for index, item in enumerate(rows):
                lines.append("row %d %d %s" % (index, item.level, item.text))
            for item in root.walk():
                if item not in rows:
                    lines.append("hidden " + item.text)
            for y in range(0, ITEM_HEIGHT * (len(rows) + 1), ITEM_HEIGHT // 2 + 1):
                row = y // ITEM_HEIGHT
                for x in range(0, MARGIN + INDENT * 5, 3):
                    opener = check = "-"
                    if row < len(rows):
                        item = rows[row]
                        d = MARGIN + INDENT * (item.level - (0 if showroot else 1))
                        if item.children and d <= x <= d + INDENT:
                            opener = item.text
                        c = MARGIN + INDENT * (item.level + (1 if showroot else 0))
                        if item.checkbox and c <= x <= c + BOX:
                            check = item.text
                    lines.append("hit %d %d %s|%s" % (x, y, opener, check))
    with open(args.output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
