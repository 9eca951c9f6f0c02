#!/usr/bin/env python3
"""Independent reference of the preset manager's random choices and of its
clipboard form, for tests/plugin/presets/MPresetQuickOperationsTest.cpp and
MPresetRandomNamesTest.cpp.

The shared generator: tests/support/shared_generator.py.

  draws SEED COUNT CURRENT SELECTIONS
      The list positions that SELECTIONS random selections over COUNT
      presets load, one after the other, starting from the current position
      CURRENT (-1: none): up to ten draws each (output modulo COUNT), the
      first that is not the current position standing, else the tenth; the
      loaded position becomes the current one. Prints the positions on one
      line and the final state on the next.
  all-current COUNT CURRENT FROM
      The first seed from FROM on whose ten draws over COUNT presets all
      give CURRENT.
  words LIST1 LIST2 SEED...
      For each seed, the name made from the two word-list files: a position
      per list (list 1 first; output when below the file's size, else the
      output modulo the size), the rest of its line skipped, the next line
      taken, the first line after the last one (a ring); lines end at LF or
      a zero byte, CR is dropped, a line that ends the file without an end
      counts only when it holds a byte. Whitespace (bytes up to 0x20) is cut
      off both ends; the name is word 1, a space and word 2, in lower case
      (A-Z), its first byte upper case when in a-z. Prints per seed the name
      in hexadecimal and whether each word came through the ring ("-" for
      an empty name).
  clipboard FILE
      FILE holds the clipboard text of a copy: "$", then Base64 of a zlib
      stream of plain MBX (00 'M' 'B' 'X'). Prints the document's dump as
      tests/kernel/mbx_decode.py writes it; exit status 1 when a layer is
      not what it should be.
"""

import base64
import os
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import mbx_decode  # noqa: E402
from shared_generator import Generator  # noqa: E402


def selection(generator, count, current):
    index = 0
    for _ in range(10):
        index = generator.draw() % count
        if index != current:
            break
    return index


def draws(seed, count, current, selections):
    generator = Generator(seed)
    chosen = []
    for _ in range(selections):
        current = selection(generator, count, current)
        chosen.append(current)
    print(" ".join(str(i) for i in chosen))
    print(generator.state)


def all_current(count, current, start):
    seed = start
    while True:
        generator = Generator(seed)
        if all(generator.draw() % count == current for _ in range(10)):
            print(seed)
            return
        seed += 1


def read_line(data, position):
    """(line or None, position after it)."""
    stored = bytearray()
    while position < len(data):
        byte = data[position]
        position += 1
        if byte == 0x0D:
            continue
        if byte in (0x00, 0x0A):
            return bytes(stored), position
        stored.append(byte)
    return (bytes(stored) if stored else None), position


def word(data, generator):
    size = len(data)
    output = generator.draw()
    position = output if output < size else output % size
    _, position = read_line(data, position)
    line, _ = read_line(data, position)
    ring = line is None
    if ring:
        line, _ = read_line(data, 0)
    start, end = 0, len(line)
    while start < end and line[start] <= 0x20:
        start += 1
    while end > start and line[end - 1] <= 0x20:
        end -= 1
    return line[start:end], ring


def words(first, second, seeds):
    with open(first, "rb") as f:
        list1 = f.read()
    with open(second, "rb") as f:
        list2 = f.read()
    for seed in seeds:
        generator = Generator(seed)
        word1, ring1 = word(list1, generator)
        word2, ring2 = word(list2, generator)
        name = bytearray((word1 + b" " + word2).lower())
        if 0x61 <= name[0] <= 0x7A:
            name[0] -= 0x20
        print("%s %d %d" % (name.hex() or "-", ring1, ring2))


def clipboard(path):
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    if not text.startswith("$"):
        print("the text does not start with $")
        return 1
    packed = base64.b64decode(text[1:], validate=True)
    plain = zlib.decompress(packed)
    if plain[:4] != mbx_decode.MAGIC:
        print("the inflated data is not plain MBX: %r" % plain[:4])
        return 1
    sys.stdout.write(mbx_decode.decode(plain))
    return 0


def main(argv):
    command = argv[0]
    if command == "draws":
        draws(int(argv[1]), int(argv[2]), int(argv[3]), int(argv[4]))
    elif command == "all-current":
        all_current(int(argv[1]), int(argv[2]), int(argv[3]))
    elif command == "words":
        words(argv[1], argv[2], [int(s) for s in argv[3:]])
    elif command == "clipboard":
        return clipboard(argv[1])
    else:
        print("unknown command %r" % command)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
