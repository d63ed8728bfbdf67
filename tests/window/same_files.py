#!/usr/bin/env python3
"""Compares the files that two builds' end-to-end runs kept: the same names, the label files byte for
byte, and each store's header and rack sections byte for byte.

A store lists its racks by slot, and which rack takes the first slot follows the order in which the
racks answered the sweep, which no build decides. So a store's sections are compared as a set, each
with its slot number taken out: a rack written differently, a section missing or one too many still
fails.

Usage: same_files.py REFERENCE_FOLDER FOLDER   (exit 0 same, 1 different, 77 no reference yet)
"""
import re
import sys
from pathlib import Path


def store_parts(data):
    """The store's header, and its rack sections with their slot numbers replaced by '#', sorted."""
    pieces = data.split(b"\nRack ")
    sections = {}
    for piece in pieces[1:]:
        match = re.match(rb"(\d+) ", piece)
        if not match:
            raise ValueError(f"a line 'Rack {piece[:20]!r}' names no slot")
        slot = match.group(1)
        text = re.sub(rb"<#Rack " + slot + rb" ", b"<#Rack # ", piece[len(slot):])
        sections.setdefault(slot, []).append(text)
    return pieces[0], sorted(b"\n".join(lines) for lines in sections.values())


def main(reference, folder):
    if not reference.is_dir():
        return 77
    names = sorted(p.name for p in reference.iterdir())
    if names != sorted(p.name for p in folder.iterdir()):
        print(f"files differ: {names} in {reference}, {sorted(p.name for p in folder.iterdir())} in {folder}")
        return 1
    for name in names:
        expected, got = (reference / name).read_bytes(), (folder / name).read_bytes()
        same = store_parts(expected) == store_parts(got) if name.endswith(".bin") else expected == got
        if not same:
            print(f"{name} differs from {reference / name}")
            return 1
        print(f"{name}: as the reference")
    return 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]), Path(sys.argv[2])))
