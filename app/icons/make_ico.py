#!/usr/bin/env python3
"""Packs the PNG images of this folder into harkenwire.ico, the icon that the Windows build
links into harkenwire.exe. Run it again after the images change; the icon holds each PNG as it
is (Windows reads PNG images inside an icon), smallest first."""
import pathlib
import struct

folder = pathlib.Path(__file__).resolve().parent
images = []
for path in folder.glob("harkenwire-*.png"):
    data = path.read_bytes()
    width, height = struct.unpack(">II", data[16:24])  # the PNG header's IHDR chunk
    images.append((width, height, data))
images.sort()

header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for width, height, data in images:
    # A size of 256 is written as 0.
    entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
(folder / "harkenwire.ico").write_bytes(header + entries + b"".join(d for _, _, d in images))
