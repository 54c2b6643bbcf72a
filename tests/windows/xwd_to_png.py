#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts an X window dump (xwd, 24 or 32 bits per pixel, as Xvfb gives it) to PNG, optionally
# cropped, without ImageMagick; or prints the colour of one pixel.
# Usage: xwd_to_png.py DUMP.xwd OUT.png [X Y WIDTH HEIGHT]
#        xwd_to_png.py DUMP.xwd --pixel X Y      prints RRGGBB
#        xwd_to_png.py DUMP.xwd --coloured X Y WIDTH HEIGHT
#                                                 prints how many pixels there are of a strong
#                                                 colour, neither white, grey nor black
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack_from(">25I", data, 0)
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    offset = header_size + 12 * ncolors
    step = bits_per_pixel // 8

    def pixel(x, y):
        at = offset + y * bytes_per_line + x * step
        raw = data[at:at + step]
        value = int.from_bytes(raw, "little" if byte_order == 0 else "big")
        return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF

    return width, height, pixel


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


width, height, pixel = read_xwd(sys.argv[1])
if sys.argv[2] == "--pixel":
    print("%02x%02x%02x" % pixel(int(sys.argv[3]), int(sys.argv[4])))
    sys.exit(0)
if sys.argv[2] == "--coloured":
    left, top, area_width, area_height = (int(v) for v in sys.argv[3:7])
    print(sum(1 for y in range(top, top + area_height) for x in range(left, left + area_width)
              if max(pixel(x, y)) - min(pixel(x, y)) >= 96))
    sys.exit(0)
left, top, crop_width, crop_height = (int(v) for v in sys.argv[3:7]) if len(sys.argv) > 3 else (0, 0, width, height)
rows = []
for y in range(top, top + crop_height):
    row = []
    for x in range(left, left + crop_width):
        row.extend(pixel(x, y))
    rows.append(row)
write_png(sys.argv[2], crop_width, crop_height, rows)
