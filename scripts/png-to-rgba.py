"""Writes the pixels of an 8-bit RGBA PNG file without interlacing, what rsvg-convert writes, as
raw bytes: red, green, blue and alpha, not premultiplied, row by row from the top.

    python3 scripts/png-to-rgba.py IN.png OUT.rgba
"""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def rgba(data):
    """The width, height and raw pixels of the PNG file's bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG file")
    pos, compressed, width, height = 8, b"", 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit("not an 8-bit RGBA PNG file without interlacing")
        elif kind == b"IDAT":
            compressed += body
    filtered = zlib.decompress(compressed)
    stride, previous, pixels = width * 4, bytearray(width * 4), bytearray()
    for y in range(height):
        start = y * (stride + 1)
        method, row = filtered[start], bytearray(filtered[start + 1:start + 1 + stride])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            predicted = (0, left, up, (left + up) // 2, paeth(left, up, corner))[method]
            row[x] = (row[x] + predicted) & 0xFF
        pixels += row
        previous = row
    return width, height, bytes(pixels)


def main():
    with open(sys.argv[1], "rb") as png:
        width, height, pixels = rgba(png.read())
    if width != height:
        sys.exit("the icon is not square")
    with open(sys.argv[2], "wb") as out:
        out.write(pixels)


main()
