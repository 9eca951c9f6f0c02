#!/usr/bin/env python3
"""Independent reference of the preset randomizer, for
tests/plugin/presets/MPresetRandomizerTest.cpp.

  blend DATABASE SEED...
      DATABASE is a preset database in text XML (every preset named, no
      whitespace between elements). For each seed, one line: the result of
      the run, 1 or 0 for whether the owner's post-processing ran, the
      generator's state afterwards, and the blend the owner was given in the
      compact dump form of tests/kernel/xml/XmlTestSupport.h
      (name[key=value,...](value){children}), "-" when none. The owner takes
      every blend.

What is modelled, in the order of the draws:
- The database as the manager holds it after reading: every named preset
  packed, so the element keeps only "name", "info" (when not empty),
  "compressed", "Favourite" and "ExchangeIndex"; its content (all its
  attributes, value and children) comes back when it is unpacked.
- The randomizer folder: "Randomizer" (a "Directory" of the root) with a
  coin of 0 in single mode, else "Randomizer Multi" in multi mode, else
  "Randomizer" in single mode; no coin without "Randomizer".
- The pool: the root, the folder without sub-folders, or a sub-folder by
  weight ("Probability", default 100) with its "AllowPostProcessing".
- The weighted choice: weights below 0 count 0; r = output modulo the total;
  the first entry whose running sum exceeds r; a total of 0 draws nothing
  and takes the first entry.
- The flat list: a folder's presets in document order, then its
  sub-folders by "Name" (ASCII, case ignored, equal names in order).
- Base, blends (K from "Iterations" or the table worked out here with
  floating point, which is exact for the small counts used) and the tree
  merge:
    one coin: 1 takes other's value; then for each child of this element in
    order, the first remaining child of other of that name (none: no draw,
    the child stays); v = output & 7: 0 keeps the child, 1 replaces it with
    a full copy of the other child, 2 when the next sibling has the same
    name draws a coin (1 deletes the child, 0 appends a full copy of the
    other child as the new last child), else blends them recursively; the
    other child is then removed from other. Each remaining child of other is
    appended (name, value, attributes only) on a coin of 1. Each attribute
    of other is set when output modulo 3 is 0.
- Shared attributes "SharedAttribute<n>" from 0: the source's own, else
  its parent's; the first number on neither ends them.
"""

import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from shared_generator import Generator  # noqa: E402

PACKED_KEYS = ("name", "info", "compressed", "Favourite", "ExchangeIndex")


def same(a, b):
    return a.lower() == b.lower()


class Element:
    def __init__(self, name, attributes=None, value="", children=None):
        self.name = name
        self.attributes = list(attributes or [])  # [key, value] in order
        self.value = value
        self.children = list(children or [])
        self.parent = None
        self.content = None  # the unpacked element of a packed preset

    def get(self, key):
        for k, v in self.attributes:
            if same(k, key):
                return v
        return None

    def set(self, key, value):
        for pair in self.attributes:
            if same(pair[0], key):
                pair[1] = value
                return
        self.attributes.append([key, value])

    def append(self, child):
        child.parent = self
        self.children.append(child)

    def copy(self):
        """A full copy without a parent."""
        result = Element(self.name, [list(a) for a in self.attributes], self.value)
        for c in self.children:
            result.append(c.copy())
        return result

    def dump(self):
        out = self.name
        if self.attributes:
            out += "[" + ",".join("%s=%s" % (k, v) for k, v in self.attributes) + "]"
        if self.value:
            out += "(" + self.value + ")"
        if self.children:
            out += "{" + " ".join(c.dump() for c in self.children) + "}"
        return out


def convert(node):
    element = Element(node.tag, [[k, v] for k, v in node.attrib.items()], node.text or "")
    for child in node:
        element.append(convert(child))
    return element


def pack(root):
    """Every named preset packed, as the first reading leaves the document."""
    for child in root.children:
        if same(child.name, "preset"):
            if child.get("name") is None:
                raise ValueError("the reference expects named presets only")
            child.content = child.copy()
            kept = []
            for key in PACKED_KEYS:
                value = child.get(key)
                if key == "compressed":
                    kept.append([key, "1"])
                elif key == "info":
                    if value:
                        kept.append([key, value])
                elif key == "Favourite":
                    if value is not None:
                        kept.append([key, "1"])
                elif key == "ExchangeIndex":
                    if value is not None:
                        kept.append([key, "0"])
                elif value is not None:
                    kept.append([key, value])
            child.attributes = kept
            child.value = ""
            child.children = []
        else:
            pack(child)


def unpacked(preset):
    return (preset.content if preset.content is not None else preset).copy()


def folder(parent, name):
    for child in parent.children:
        if same(child.name, "Directory") and child.get("Name") == name:
            return child
    return None


def number(element, key, missing):
    value = element.get(key)
    return missing if value is None else int(value)


def weighted(weights, generator):
    weights = [w if w > 0 else 0 for w in weights]
    total = sum(weights)
    if total == 0:
        return 0
    r = generator.draw() % total
    running = 0
    for i, w in enumerate(weights):
        running += w
        if running > r:
            return i
    raise AssertionError("the walk always ends with a choice")


def preset_list(element, out):
    folders = []
    for child in element.children:
        if same(child.name, "preset"):
            out.append(child)
        elif same(child.name, "Directory"):
            folders.append(child)
    folders.sort(key=lambda f: (f.get("Name") or "").lower())
    for f in folders:
        preset_list(f, out)
    return out


def blend_count(left, multi):
    if multi:
        return max(min(left // 2, 8), min(left, 3))
    return max(1, min(7, int(left**0.4 + 1e-9)))


def random_merge(this, other, recursive, generator):
    if generator.coin():
        this.value = other.value
    i = 0
    while i < len(this.children):
        x = this.children[i]
        y = next((c for c in other.children if same(c.name, x.name)), None)
        if y is None:
            i += 1
            continue
        v = generator.draw() & 7
        removed = False
        if v == 0:
            pass
        elif v == 1:
            replacement = y.copy()
            replacement.parent = this
            this.children[i] = replacement
        elif v == 2 and i + 1 < len(this.children) and same(this.children[i + 1].name, x.name):
            if generator.coin():
                del this.children[i]
                removed = True
            else:
                this.append(y.copy())
        elif recursive:
            random_merge(x, y, True, generator)
        other.children.remove(y)
        if not removed:
            i += 1
    for z in other.children:
        if generator.coin():
            this.append(Element(z.name, [list(a) for a in z.attributes], z.value))
    for key, value in other.attributes:
        if generator.draw() % 3 == 0:
            this.set(key, value)


def copy_shared(stored, target):
    for n in range(100):
        key = "SharedAttribute%d" % n
        value = stored.get(key)
        if value is None and stored.parent is not None:
            value = stored.parent.get(key)
        if value is None:
            return
        target.set(key, value)


def randomize(root, generator):
    """(result, post-processing ran, the blend or None)."""
    chosen = folder(root, "Randomizer")
    multi = False
    if chosen is None or generator.coin():
        other = folder(root, "Randomizer Multi")
        if other is not None:
            chosen, multi = other, True
    pool, post = root, True
    if chosen is not None:
        pool = chosen
        subs = [c for c in chosen.children if same(c.name, "Directory")]
        if subs:
            pool = subs[weighted([number(s, "Probability", 100) for s in subs], generator)]
            post = (number(pool, "AllowPostProcessing", 1) & 0xFF) != 0
    presets = preset_list(pool, [])
    count = len(presets)
    blend = None
    if count >= 2:
        if presets[0].get("Probability") is not None:
            base = weighted([number(p, "Probability", 100) for p in presets], generator)
        else:
            base = generator.draw() % count
        blend = unpacked(presets.pop(base))
        if number(pool, "Merge", 1) != 0:
            k = number(pool, "Iterations", None)
            if k is None:
                k = blend_count(count - 1, multi)
            rounds = 0
            while rounds < k and presets:
                index = generator.draw() % len(presets)
                temporary = unpacked(presets.pop(index))
                random_merge(blend, temporary, True, generator)
                copy_shared(temporary, blend)
                rounds += 1
        copy_shared(pool, blend)
        active = next((c for c in blend.children if same(c.name, "ActivePreset")), None)
        if active is None:
            active = Element("ActivePreset")
            blend.append(active)
        active.set("Edit", "1")
    return (count * count if multi else count), post, blend


def blend(path, seeds):
    for seed in seeds:
        root = convert(ElementTree.parse(path).getroot())
        pack(root)
        generator = Generator(seed)
        result, post, given = randomize(root, generator)
        print("%d %d %d %s" % (result, int(post), generator.state, given.dump() if given is not None else "-"))


def main(argv):
    if argv and argv[0] == "blend":
        blend(argv[1], [int(s) for s in argv[2:]])
        return 0
    print("usage: randomizer_reference.py blend DATABASE SEED...")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
