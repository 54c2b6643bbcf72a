# SPDX-License-Identifier: GPL-3.0-or-later
"""What the desktop matrix reads from a screenshot of the whole screen (a binary PPM of the X
server's root, as ImageMagick's import takes it with every window's depth; under a nested
compositor it shows the compositor's output): where the windows stand on the
background, and how much of a rectangle still looks as it did.
  screen.py bounds DUMP COLOUR [W H] the box (x y w h) around the windows on a background of one
                                     COLOUR (rrggbb) in the screen's top-left W × H: the rows and
                                     columns with at least 40 pixels unlike it, so that a mouse
                                     cursor does not count; or nothing
  screen.py white-box DUMP           the box around 8 rows or more that each hold a run of 270 to
                                     310 pure white pixels (the About box, 298 wide; no other
                                     window has one)
  screen.py status DUMP X Y W H      for the client area given: "whole" where dark text stands in
                                     the status bar's place along the bottom and none touches the
                                     bottom edge, "cut" where some does, "absent" where there is none
  screen.py colour DUMP X Y          the pixel's rrggbb
DUMP "-" reads the standard input.
"""
import sys


def read(path):
    if path == "-":
        data = sys.stdin.buffer.read()
    else:
        with open(path, "rb") as f:
            data = f.read()
    # A binary PPM: "P6", width, height, the largest value, one white space, then RGB triples.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("not a binary PPM with 8 bits a channel")
    return int(fields[1]), int(fields[2]), data[at + 1:]


class Screen:
    def __init__(self, path):
        self.width, self.height, self.pixels = read(path)

    def rgb(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])

    def row(self, y, x, w):
        at = (y * self.width + x) * 3
        return self.pixels[at:at + w * 3]


def words(screen, y, x, w):
    row = screen.row(y, x, w)
    return [row[i:i + 3] for i in range(0, len(row), 3)]


def bounds(screen, colour, width, height, least=40):
    background = bytes(colour)
    rows = []
    columns = [0] * width
    for y in range(height):
        unlike = [i for i, word in enumerate(words(screen, y, 0, width)) if word != background]
        if len(unlike) >= least:
            rows.append(y)
        for i in unlike:
            columns[i] += 1
    wide = [x for x, count in enumerate(columns) if count >= least]
    if not rows or not wide:
        return None
    return wide[0], rows[0], wide[-1] - wide[0] + 1, rows[-1] - rows[0] + 1


def white_box(screen, least=270, most=310, rows_least=8):
    # Rows that hold a white run as wide as the box, in clusters a few rows apart at most; the
    # tallest cluster of 8 rows or more is the box (a window's white edge is one row, a white
    # title bar wider).
    white = bytes((255, 255, 255))
    found = []
    for y in range(screen.height):
        run = 0
        for x, word in enumerate(words(screen, y, 0, screen.width) + [None]):
            if word == white:
                run += 1
                continue
            if least <= run <= most:
                found.append((y, x - run, x - 1))
            run = 0
    clusters = []
    for y, left, right in found:
        if clusters and y - clusters[-1][3] <= 3:
            c = clusters[-1]
            clusters[-1] = [min(c[0], left), c[1], max(c[2], right), y]
        else:
            clusters.append([left, y, right, y])
    tall = [c for c in clusters if c[3] - c[1] + 1 >= rows_least]
    if not tall:
        return None
    box = max(tall, key=lambda c: c[3] - c[1])
    return box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1


def status(screen, x, y, w, h):
    # The status text begins a few pixels from the left; from 20 on, no scroll bar's arrow counts.
    def dark(py):
        return sum(1 for px in range(x + 20, min(x + 250, x + w))
                   if max(screen.rgb(px, py)) < 110)
    band = [dark(py) for py in range(y + h - 45, y + h)]
    if sum(band) < 30 or sum(1 for count in band if count) < 5:
        return "absent"
    return "cut" if band[-1] else "whole"


def main(argv):
    what = argv[1]
    if what == "bounds":
        screen = Screen(argv[2])
        area = [int(v) for v in argv[4:6]] if len(argv) >= 6 else [screen.width, screen.height]
        box = bounds(screen, tuple(int(argv[3][i:i + 2], 16) for i in (0, 2, 4)), *area)
        if box:
            print(*box)
    elif what == "white-box":
        box = white_box(Screen(argv[2]))
        if box:
            print(*box)
    elif what == "status":
        print(status(Screen(argv[2]), *(int(v) for v in argv[3:7])))
    elif what == "colour":
        screen = Screen(argv[2])
        print("%02x%02x%02x" % screen.rgb(int(argv[3]), int(argv[4])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
