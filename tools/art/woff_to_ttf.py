#!/usr/bin/env python3
"""Unpacks a WOFF 1.0 font into the TrueType file it wraps.

Used once to make resources/ArchivoNarrow-Bold.ttf from the npm package @fontsource/archivo-narrow
(files/archivo-narrow-latin-700-normal.woff), so that builds need no registry:

    python3 tools/art/woff_to_ttf.py archivo-narrow-latin-700-normal.woff resources/ArchivoNarrow-Bold.ttf
"""

import struct
import sys
import zlib


def checksum(data):
    padded = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF


def unpack(woff):
    signature, flavour, _, num_tables = struct.unpack(">4sIIH", woff[:14])
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")

    tables = []
    for i in range(num_tables):
        tag, offset, compressed_length, length, _ = struct.unpack(">4sIIII", woff[44 + 20 * i:64 + 20 * i])
        data = woff[offset:offset + compressed_length]
        if compressed_length < length:
            data = zlib.decompress(data)
        if len(data) != length:
            raise ValueError("table %r has the wrong length" % tag)
        tables.append((tag, data))

    tables.sort()
    entry_selector = max(k for k in range(16) if 2 ** k <= num_tables)
    search_range = 16 * 2 ** entry_selector
    header = struct.pack(">IHHHH", flavour, num_tables, search_range, entry_selector, num_tables * 16 - search_range)

    offset = 12 + 16 * num_tables
    directory = b""
    body = b""
    head_offset = None
    for tag, data in tables:
        if tag == b"head":
            data = data[:8] + b"\0\0\0\0" + data[12:]
            head_offset = offset
        directory += struct.pack(">4sIII", tag, checksum(data), offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)

    font = bytearray(header + directory + body)
    if head_offset is not None:
        adjustment = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
        font[head_offset + 8:head_offset + 12] = struct.pack(">I", adjustment)
    return bytes(font)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: woff_to_ttf.py input.woff output.ttf")
    with open(sys.argv[1], "rb") as source:
        font = unpack(source.read())
    with open(sys.argv[2], "wb") as target:
        target.write(font)
