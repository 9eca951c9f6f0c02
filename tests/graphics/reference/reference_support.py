"""What every reference script of the graphics tests shares (colorops.py,
bitmap_ref.py, raster_ref.py, lines_ref.py, ...): the seeded numbers, the
record and image bytes, the contact sheets and their PNG files, and the
command line that writes a script's bytes into the build tree or holds them
to the SHA-256 committed beside it. A new reference script (text, the
OpenGL drawer) imports these and keeps only its own steps and cases; the
C++ side of the same files is GraphicsReference.h.

Nothing here computes an expected value: each script's numbers stay in the
script, and these helpers only turn them into bytes the same way every time.
numpy alone; run with the system Python."""
import hashlib
import os
import struct
import sys
import zlib

import numpy as np

# --- seeded numbers -------------------------------------------------------------


def random_words(seed, n):
    """splitmix64 over a counter: the same numbers whatever numpy's own
    generators do. Word i depends on seed + i alone."""
    with np.errstate(over="ignore"):
        z = (np.arange(n, dtype=np.uint64) + np.uint64(seed)) * np.uint64(0x9E3779B97F4A7C15)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        return z ^ (z >> np.uint64(31))


def random_bytes(seed, n, count):
    """n rows of count bytes."""
    words = random_words(seed, n * ((count + 7) // 8))
    return words.view(np.uint8).reshape(n, -1)[:, :count].astype(np.int64)


class Numbers:
    """The words of random_words(seed, ...) drawn one at a time, as the
    scripts' seeded cases take them."""

    BLOCK = 1 << 14

    def __init__(self, seed):
        self.seed = seed
        self.words = []
        self.at = 0

    def word(self):
        while self.at >= len(self.words):
            self.words += random_words(self.seed + len(self.words), self.BLOCK).tolist()
        self.at += 1
        return self.words[self.at - 1]

    def below(self, n):
        """0 .. n - 1."""
        return self.word() % n

    def between(self, low, high):
        """low .. high, both included."""
        return low + self.below(high - low + 1)

    def uniform(self):
        """[0, 1) from the word's top 53 bits."""
        return (self.word() >> 11) * (1.0 / 9007199254740992.0)


# --- arithmetic the steps share -------------------------------------------------

F32 = np.float32
SMALLEST_NORMAL = F32(1.17549435e-38)


def int_div(a, b):
    """Integer division truncated toward zero, on Python integers (exact at
    any size; colorops.tdiv is the numpy form)."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def sqrt32(u):
    """The single-precision square root of F32(u), 0 below the smallest
    normal float (so for 0 and below)."""
    u = F32(u)
    return np.sqrt(u) if u >= SMALLEST_NORMAL else F32(0)


def clip_of(rect, w, h):
    """SetClipRect: the rectangle cut to a w x h target."""
    x1, y1, x2, y2 = rect
    return (max(0, x1), max(0, y1), min(x2, w - 1), min(y2, h - 1))


def normalised(r):
    """The rectangle with x1 <= x2 and y1 <= y2."""
    x1, y1, x2, y2 = r
    return (min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))


# --- images and records ---------------------------------------------------------


def banded_image(seed, w, h, clear, opaque):
    """A w x h target of random R, G, B whose columns 0 .. clear - 1 have
    alpha 0, clear .. opaque - 1 a middle alpha (1 .. 254) and the rest
    alpha 255: every operation meets transparent, translucent and opaque
    destinations."""
    img = random_bytes(seed, w * h, 4).reshape(h, w, 4)
    img[:, :clear, 3] = 0
    img[:, clear:opaque, 3] = 1 + img[:, clear:opaque, 3] % 254
    img[:, opaque:, 3] = 255
    return img


def image_bytes(img):
    """u32 width, u32 height, then the pixels row by row (RGBA for an
    h x w x 4 array, one byte each for an h x w mask); 0 x 0 for None."""
    if img is None:
        return struct.pack("<2I", 0, 0)
    h, w = img.shape[:2]
    assert img.min(initial=0) >= 0 and img.max(initial=0) <= 255
    return struct.pack("<2I", w, h) + img.astype(np.uint8).tobytes()


def counted(fmt, items):
    """u32 count, then each item packed by fmt (a visit, a point)."""
    return struct.pack("<I", len(items)) + b"".join(struct.pack(fmt, *item) for item in items)


def record_file(magic, records):
    """The files of records: the 8-byte magic, u32 record count, the
    records."""
    assert len(magic) == 8
    return magic + struct.pack("<I", len(records)) + b"".join(records)


# --- contact sheets -------------------------------------------------------------


def sheet(tiles):
    """The tiles in order, 7 to a row, 1 pixel apart, on transparent black
    (the C++ tests build theirs the same way: GraphicsReference::Sheet)."""
    columns = 7
    rows = (len(tiles) + columns - 1) // columns
    h, w = tiles[0].shape[0], tiles[0].shape[1]
    out = np.zeros((rows * (h + 1) + 1, columns * (w + 1) + 1, 4), dtype=np.int64)
    for i, t in enumerate(tiles):
        r, c = divmod(i, columns)
        out[1 + r * (h + 1):1 + r * (h + 1) + h, 1 + c * (w + 1):1 + c * (w + 1) + w] = t
    return out.astype(np.uint8)


def every_operation(scenes, seed, target_image, sheets, sheet_name):
    """Each scene under the operations 1 .. 26 in turn, on the targets
    target_image(seed + 1), target_image(seed + 2), ...: yields (scene, op,
    on_sheet, before, after) with after a copy of before for the caller to
    draw into. The first scene of each kind (scene[0]) is that kind's
    contact sheet: once drawn, its 26 tiles go to sheets[sheet_name(kind)]."""
    count = 0
    for index, scene in enumerate(scenes):
        on_sheet = index == 0 or scenes[index - 1][0] != scene[0]
        for op in range(1, 27):
            count += 1
            before = target_image(seed + count)
            after = before.copy()
            yield scene, op, on_sheet, before, after
            if on_sheet:
                sheets.setdefault(sheet_name(scene[0]), []).append(after)


def png_bytes(img):
    """An 8-bit RGBA PNG of the h x w x 4 image (filter 0 on every row)."""
    h, w = img.shape[0], img.shape[1]
    raw = b"".join(b"\x00" + img[y].tobytes() for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">2I5B", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png_pixels(data):
    """The RGBA pixels of a PNG as png_bytes writes it (8-bit RGBA, filter
    0 on every row)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, w, h = 8, b"", 0, 0
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if tag == b"IHDR":
            w, h = struct.unpack(">2I", body[:8])
        elif tag == b"IDAT":
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    rows = [raw[y * (w * 4 + 1):(y + 1) * (w * 4 + 1)] for y in range(h)]
    assert all(r[0] == 0 for r in rows)
    return np.frombuffer(b"".join(r[1:] for r in rows), dtype=np.uint8).reshape(h, w, 4)


# --- the command line -----------------------------------------------------------


def main(script, label, build, sheet_folder=None):
    """The command line of a reference script; returns its exit status.

    script is the script's __file__: its digest is <script>.sha256 beside
    it, one line "<SHA-256>  <label>". build() returns the record bytes, or
    (bytes, {name: sheet}) for a script with contact sheets, whose PNG files
    are sheet_folder/<name>.png beside the script.
      --output FILE  writes the bytes to FILE (through FILE.part, so that
                     an interrupted run leaves no half-written file);
      --check        writes nothing: 0 when the bytes' SHA-256 is the
                     committed one and every sheet equals its PNG file, so
                     the reference never drifts between runs, machines or
                     numpy versions;
      --digest       writes the digest file and the PNG sheets;
      --sheets       prints each sheet's name, width, height and SHA-256
                     (what the C++ tests hold their own sheets to)."""
    built = build()
    data, sheets = built if isinstance(built, tuple) else (built, {})
    digest = hashlib.sha256(data).hexdigest()
    here = os.path.dirname(os.path.abspath(script))
    digest_path = os.path.splitext(os.path.abspath(script))[0] + ".sha256"
    sheet_dir = os.path.join(here, sheet_folder) if sheet_folder else None
    arguments = sys.argv[1:]
    if "--sheets" in arguments:
        for name, img in sheets.items():
            print(name, img.shape[1], img.shape[0], hashlib.sha256(img.tobytes()).hexdigest())
        return 0
    if "--check" in arguments:
        with open(digest_path) as f:
            committed = f.read().split()[0]
        same = committed == digest
        print("reference matches its digest" if same else
              "reference bytes differ from " + os.path.basename(digest_path) + ": " + digest)
        for name, img in sheets.items():
            with open(os.path.join(sheet_dir, name + ".png"), "rb") as f:
                stored = png_pixels(f.read())
            if stored.shape != img.shape or not np.array_equal(stored, img):
                print("contact sheet differs from its PNG: " + name)
                same = False
        return 0 if same else 1
    if "--digest" in arguments:
        with open(digest_path, "w") as f:
            f.write(digest + "  " + label + "\n")
        if sheets:
            os.makedirs(sheet_dir, exist_ok=True)
        for name, img in sheets.items():
            with open(os.path.join(sheet_dir, name + ".png"), "wb") as f:
                f.write(png_bytes(img))
        return 0
    if "--output" not in arguments or arguments.index("--output") + 1 >= len(arguments):
        print("usage: " + os.path.basename(script) + " --output FILE | --check | --digest | --sheets", file=sys.stderr)
        return 2
    path = arguments[arguments.index("--output") + 1]
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    return 0
