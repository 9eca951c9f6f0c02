#!/usr/bin/env python3
"""Independent reader of preset backups (large resource libraries).

Usage:
  unpack_backup.py BACKUP OUTDIR      unpack every "file" entry below OUTDIR
  unpack_backup.py --self-test TOOL   back up a folder of preset files with
                                      TOOL (kernel_backup_tool FOLDER BACKUP),
                                      unpack the result and compare the bytes

Exits with 1 on any error or difference. Standard library only.

The container, byte for byte (integers little-endian):

  entries     the files one after another, stored or compressed (flags)
  definition  S bytes: the definition tree as compressed MBX, compressed once
              more as a whole when flag 2 is set
  digest      16 bytes: MD5 of the definition without that outer compression
  S           unsigned 64-bit size of the definition part, at most 2 MB
  flags       32-bit: 1 entries compressed, 2 definition compressed, 4 bzip2
              instead of zlib, 8 compiled sequentially, 16 scrambled

  "file" elements carry "path", "filestart" (offset from the file's start)
  and "filesize" (size after decompression); "dir" elements carry no data.

The definition tree is read by mbx_decode.py beside this script, which
documents MBX.
"""

import bz2
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mbx_decode  # noqa: E402  (the one independent MBX reader)

TAIL = 28
MAX_DEFINITION = 0x200000


class BackupError(Exception):
    pass


def parse_mbx(data):
    """The top element of a (compressed) MBX document."""
    try:
        return mbx_decode.parse(data)
    except mbx_decode.MbxError as error:
        raise BackupError("MBX: %s" % error)


def decompress(data, use_bzip, limit=None):
    """Inflates one stream at the start of data; bytes after it are ignored."""
    engine = bz2.BZ2Decompressor() if use_bzip else zlib.decompressobj()
    out = engine.decompress(data) if limit is None else engine.decompress(data, limit)
    return out


def read_backup(data):
    """(flags, top element, digest) after checking the tail and the MD5."""
    if len(data) < TAIL:
        raise BackupError("shorter than its tail")
    digest = data[-TAIL:-12]
    (size,) = struct.unpack("<Q", data[-12:-4])
    (flags,) = struct.unpack("<I", data[-4:])
    if size > MAX_DEFINITION or size > len(data) - TAIL:
        raise BackupError("definition size %d out of range" % size)
    part = data[len(data) - TAIL - size:len(data) - TAIL]
    if flags & 16:
        raise BackupError("scrambled containers are not supported here")
    if flags & 2:
        part = decompress(part, flags & 4)
    if hashlib.md5(part).digest() != digest:
        raise BackupError("MD5 of the definition differs from the tail")
    return flags, parse_mbx(part), len(data) - TAIL - size


def safe(path):
    parts = path.replace("\\", "/").split("/")
    return path != "" and not path.startswith(("/", "\\", "~")) and ":" not in path and ".." not in parts


def unpack(backup, outdir):
    """Writes the entries below outdir; returns {path: bytes}."""
    with open(backup, "rb") as handle:
        data = handle.read()
    flags, top, entries_end = read_backup(data)
    result = {}
    for element in top.walk():
        if element.parent is None or element.name.lower() != "file":
            continue
        path = element.attributes["path"]
        start = element.attributes["filestart"]
        size = element.attributes["filesize"]
        if not safe(path):
            raise BackupError("unsafe entry path %r" % path)
        if start < 0 or size < 0 or start > entries_end:
            raise BackupError("entry %r out of range" % path)
        if flags & 1:
            content = decompress(data[start:entries_end], flags & 4, size)
        else:
            content = data[start:start + size]
        if len(content) != size:
            raise BackupError("entry %r has %d bytes, not %d" % (path, len(content), size))
        target = os.path.join(outdir, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as handle:
            handle.write(content)
        result[path] = content
    return result, flags, top.name


def self_test(tool):
    work = tempfile.mkdtemp(prefix="drift-unpack-")
    try:
        folder = os.path.join(work, "data")
        os.makedirs(os.path.join(folder, "sub"))
        generator = random.Random(11)
        files = {
            "first.presets": b"<Presets/>" * 50,
            "Noise.PRESETS": bytes(generator.getrandbits(8) for _ in range(150000)),
            "MADSRpresets.xml": b"",
            "x.mpresets": b"an export, not a database",
            "notes.txt": b"not a preset file",
            "sub/deep.presets": b"only the top level counts",
        }
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as handle:
                handle.write(content)
        backup = os.path.join(work, "all.presetbackup")
        run = subprocess.run([tool, folder, backup], capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise BackupError("the tool failed: " + run.stderr.strip())
        expected = {n: c for n, c in files.items() if "/" not in n and n.lower().endswith((".presets", "presets.xml"))}
        if run.stdout.strip() != str(len(expected)):
            raise BackupError("the tool reported %r files, not %d" % (run.stdout.strip(), len(expected)))
        unpacked, flags, root = unpack(backup, os.path.join(work, "out"))
        if flags != 3:
            raise BackupError("flags %d, not 3" % flags)
        if root != "PresetBackup":
            raise BackupError("definition root %r" % root)
        if unpacked != expected:
            raise BackupError("unpacked %s, expected %s" % (sorted(unpacked), sorted(expected)))
        # The digest really guards the definition: one changed byte is refused.
        with open(backup, "rb") as handle:
            data = bytearray(handle.read())
        data[-TAIL - 5] ^= 0x01
        damaged = os.path.join(work, "damaged.presetbackup")
        with open(damaged, "wb") as handle:
            handle.write(data)
        try:
            unpack(damaged, os.path.join(work, "out2"))
        except (BackupError, zlib.error, OSError, EOFError):
            pass
        else:
            raise BackupError("a damaged definition was accepted")
        # A folder without databases: an empty definition, 0 reported.
        empty = os.path.join(work, "empty")
        os.makedirs(empty)
        with open(os.path.join(empty, "x.mpresets"), "wb") as handle:
            handle.write(b"an export")
        none = os.path.join(work, "none.presetbackup")
        run = subprocess.run([tool, empty, none], capture_output=True, text=True, timeout=120)
        if run.returncode != 0 or run.stdout.strip() != "0":
            raise BackupError("an empty folder gave %r (%s)" % (run.stdout.strip(), run.stderr.strip()))
        nothing, flags, root = unpack(none, os.path.join(work, "out3"))
        if nothing or flags != 3 or root != "PresetBackup":
            raise BackupError("an empty folder's backup holds %s" % sorted(nothing))
        print("unpacked %d files, MD5 verified" % len(unpacked))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv):
    try:
        if len(argv) == 2 and argv[0] == "--self-test":
            self_test(argv[1])
        elif len(argv) == 2:
            unpacked, _, _ = unpack(argv[0], argv[1])
            for path in unpacked:
                print(path)
        else:
            sys.stderr.write(__doc__)
            return 2
    except (BackupError, zlib.error, OSError, KeyError, EOFError) as error:
        sys.stderr.write("unpack_backup: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
