"""Reads the XML property lists our Audio Unit layer writes with Python's own
plistlib and checks what they hold.

    check_plist.py <program>
"""
import plistlib
import subprocess
import sys


def run(program, mode):
    out = subprocess.run([program, mode], check=True, capture_output=True, timeout=60).stdout
    return plistlib.loads(out, fmt=plistlib.FMT_XML)


def code(text):
    return int.from_bytes(text.encode("ascii"), "big")


def main():
    program = sys.argv[1]
    state = run(program, "state")
    assert list(state.keys()) == ["version", "type", "subtype", "manufacturer", "name", "data"], state.keys()
    assert state["version"] == 0x20100, state["version"]
    assert state["type"] == code("aumf"), state["type"]
    assert state["subtype"] == code("DrCb"), state["subtype"]
    assert state["manufacturer"] == code("TRVL"), state["manufacturer"]
    assert state["name"] == "Default", state["name"]
    assert isinstance(state["data"], bytes) and len(state["data"]) > 0

    kinds = run(program, "kinds")
    assert kinds["text"] == "a < b & c > d \u20ac \U0001F3B5", kinds["text"]
    assert kinds["big"] == -9007199254740993
    assert kinds["real"] == 0.1 and kinds["tiny"] == -2.5e-300
    assert kinds["bytes"] == bytes((i * 37 + 11) % 256 for i in range(100))
    assert kinds["empty"] == b""
    assert kinds["list"] == [1, {"k": ""}], kinds["list"]
    print("property lists read back as written")


if __name__ == "__main__":
    main()
