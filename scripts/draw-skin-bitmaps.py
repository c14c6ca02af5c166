#!/usr/bin/env python3
"""Draws the skin bitmaps of the control library into resources/bitmaps/.

The pictures are plain geometry, so they are kept as the program that draws them: run it again
after changing a shape or a colour and commit the files it writes. Magenta (255, 0, 255) is the
transparent key colour of every skin bitmap written as BMP; the PNG pictures carry their own
transparency, and those drawn with Smooth have soft edges.
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")
KEY = (255, 0, 255)


def write_bmp(name, rows):
    """24-bit bottom-up BMP; rows[0] is the top row."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + pixels)


def write_png(name, rows):
    """8-bit RGBA PNG; pixels given as (r, g, b) are opaque, (r, g, b, a) keep their alpha."""
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            raw += bytes(p if len(p) == 4 else (p[0], p[1], p[2], 255))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def canvas(w, h, fill=KEY):
    return [[fill] * w for _ in range(h)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = colour


def vgradient(img, x0, y0, x1, y1, top, bottom):
    for y in range(y0, y1):
        c = lerp(top, bottom, (y - y0) / max(1, y1 - y0 - 1))
        rect(img, x0, y, x1, y + 1, c)


def disc(img, cx, cy, r, colour):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = colour


class Smooth:
    """A picture with smooth edges: each shape is sampled at SS x SS points inside every pixel and
    covers the pixel by the share of points inside it. Shapes are functions telling whether a point
    (x, y), in pixels from the top-left corner, is inside; paints give the colour at a point."""

    SS = 4

    def __init__(self, w, h):
        """Fully transparent; pixels are kept as premultiplied (r, g, b, a) between 0 and 1."""
        self.w, self.h = w, h
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * w for _ in range(h)]

    def fill(self, shape, paint):
        n = self.SS
        for y in range(self.h):
            for x in range(self.w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for j in range(n):
                    for i in range(n):
                        sx, sy = x + (i + 0.5) / n, y + (j + 0.5) / n
                        if shape(sx, sy):
                            c = paint(sx, sy)
                            a = (c[3] if len(c) == 4 else 255) / 255.0
                            acc[0] += c[0] * a / 255.0
                            acc[1] += c[1] * a / 255.0
                            acc[2] += c[2] * a / 255.0
                            acc[3] += a
                if acc[3] == 0.0:
                    continue
                share = 1.0 / (n * n)
                src = [v * share for v in acc]
                dst = self.px[y][x]
                self.px[y][x] = tuple(s + d * (1.0 - src[3]) for s, d in zip(src, dst))

    def rows(self):
        """RGBA rows for write_png."""
        out = []
        for row in self.px:
            line = []
            for r, g, b, a in row:
                if a <= 0.0:
                    line.append((0, 0, 0, 0))
                else:
                    line.append(tuple(min(255, int(round(v / a * 255))) for v in (r, g, b)) + (int(round(a * 255)),))
            out.append(line)
        return out


def solid(colour):
    return lambda x, y: colour


def vpaint(y0, y1, top, bottom):
    """A vertical gradient from top at y0 to bottom at y1."""
    return lambda x, y: lerp(top, bottom, min(1.0, max(0.0, (y - y0) / max(1e-6, y1 - y0))))


def in_rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def in_round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return inside


def in_ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def in_polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def in_stroke(points, width):
    """Within width / 2 of the line through the points (round ends and joins)."""
    half2 = (width / 2.0) ** 2
    segments = list(zip(points, points[1:])) or [(points[0], points[0])]

    def inside(x, y):
        for (ax, ay), (bx, by) in segments:
            dx, dy = bx - ax, by - ay
            t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half2:
                return True
        return False
    return inside


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def paste(dst, src, x0):
    """Copies a picture's rows into a strip at column x0."""
    for y, row in enumerate(src):
        dst[y][x0:x0 + len(row)] = row


def gradient_146():
    # White at the top row, evenly darker to (189, 209, 236) at row 80, evenly lighter again to
    # (252, 253, 254) at the bottom row (149); one colour per row.
    rows = []
    for y in range(150):
        if y <= 80:
            c = lerp((255, 255, 255), (189, 209, 236), y / 80)
        else:
            c = lerp((189, 209, 236), (252, 253, 254), (y - 80) / 69)
        rows.append([c] * 5)
    return rows


def fax_icon(size, paper, ink, accent):
    """A fax machine seen from the front: body, paper coming out of the top, key pad."""
    img = [[(0, 0, 0, 0)] * size for _ in range(size)]
    s = size / 16.0
    rect(img, int(4 * s), int(1 * s), int(12 * s), int(8 * s), paper)
    for line in (3, 5):
        rect(img, int(5 * s), int(line * s), int(11 * s), int(line * s) + 1, (120, 120, 120))
    rect(img, int(1 * s), int(7 * s), int(15 * s), int(15 * s), ink)
    rect(img, int(2 * s), int(8 * s), int(9 * s), int(10 * s), (200, 230, 255))
    for ky in (11, 13):
        for kx in (3, 6, 9, 12):
            rect(img, int(kx * s), int(ky * s), int(kx * s) + max(1, int(s)), int(ky * s) + max(1, int(s)), accent)
    return img


def folder_strip():
    """The folder tree's twelve 16 x 16 images side by side (192 x 16) on the key colour.

    0 the user (root), 2 drafts, 3 inbox, 5 junk, 6 outbox, 7 sent, 8 approval flow, 9 fax hall,
    10 any other folder, 11 deleted; 1 and 4 are plain folders too.
    """
    strip = canvas(192, 16)
    outline = (120, 90, 20)
    yellow = ((255, 226, 130), (235, 180, 50))

    def folder(x, top=yellow[0], bottom=yellow[1]):
        rect(strip, x + 1, 3, x + 7, 5, outline)
        rect(strip, x + 2, 4, x + 6, 5, top)
        rect(strip, x + 1, 5, x + 15, 14, outline)
        vgradient(strip, x + 2, 6, x + 14, 13, top, bottom)

    def paper(x, x0, y0, x1, y1):
        rect(strip, x + x0, y0, x + x1, y1, (90, 90, 90))
        rect(strip, x + x0 + 1, y0 + 1, x + x1 - 1, y1 - 1, (255, 255, 255))

    def arrow(x, x0, y, right, colour):
        rect(strip, x + x0, y - 1, x + x0 + 5, y + 1, colour)
        for d in range(4):
            tip = x + x0 + (5 + d if right else -d)
            rect(strip, tip, y - 3 + d, tip + 1, y + 3 - d, colour)

    def bin_(x, lid, body):
        rect(strip, x + 3, 2, x + 13, 4, lid)
        rect(strip, x + 6, 1, x + 10, 2, lid)
        rect(strip, x + 4, 4, x + 12, 15, lid)
        rect(strip, x + 5, 5, x + 11, 14, body)
        for lx in (7, 9):
            rect(strip, x + lx, 6, x + lx + 1, 13, lid)

    # 0: the user: head and shoulders.
    disc(strip, 8, 13.5, 6, (40, 90, 160))
    rect(strip, 0, 15, 16, 16, KEY)
    disc(strip, 8, 5, 3.5, (230, 170, 120))
    for i in (1, 4, 10):
        folder(16 * i)
    # 2: drafts: a folder with a pencil across it.
    folder(32)
    for d in range(8):
        rect(strip, 32 + 5 + d, 12 - d, 32 + 7 + d, 13 - d, (200, 60, 60))
    # 3: inbox: a tray with an arrow coming down into it.
    rect(strip, 48 + 1, 9, 48 + 15, 15, (40, 90, 160))
    rect(strip, 48 + 3, 9, 48 + 13, 12, (200, 225, 255))
    for d in range(4):
        rect(strip, 48 + 5 + d, 4 + d, 48 + 11 - d, 5 + d, (40, 150, 60))
    rect(strip, 48 + 7, 1, 48 + 9, 4, (40, 150, 60))
    # 5: junk: a grey bin.
    bin_(80, (90, 90, 90), (190, 190, 190))
    # 6: outbox: a page with an arrow going out.
    paper(96, 1, 2, 10, 15)
    arrow(96, 6, 9, True, (40, 150, 60))
    # 7: sent: a page with a green tick.
    paper(112, 2, 1, 13, 15)
    for d in range(3):
        rect(strip, 112 + 4 + d, 8 + d, 112 + 5 + d, 10 + d, (30, 140, 50))
    for d in range(5):
        rect(strip, 112 + 7 + d, 10 - d, 112 + 8 + d, 12 - d, (30, 140, 50))
    # 8: approval flow: a red seal below a page.
    paper(128, 3, 1, 13, 9)
    disc(strip, 128 + 8, 11.5, 4, (200, 30, 30))
    disc(strip, 128 + 8, 11.5, 2.5, (255, 235, 235))
    disc(strip, 128 + 8, 11.5, 1.5, (200, 30, 30))
    # 9: fax hall: a building with columns.
    for d in range(4):
        rect(strip, 144 + 8 - 2 * d - 1, 1 + d, 144 + 8 + 2 * d + 1, 2 + d, (120, 100, 80))
    rect(strip, 144 + 1, 5, 144 + 15, 6, (120, 100, 80))
    for cx in (2, 6, 10, 13):
        rect(strip, 144 + cx, 6, 144 + cx + 2, 13, (200, 190, 170))
    rect(strip, 144 + 1, 13, 144 + 15, 15, (120, 100, 80))
    # 11: deleted: a blue bin.
    bin_(176, (40, 90, 160), (200, 225, 255))
    return strip


def options_icons_122():
    """The options sheet's page icons, 32 x 32 each: the general page's panel of sliders, the fax
    page's fax machine, then the network page's server cabinet on its network cable."""
    img = canvas(96, 32)
    rect(img, 3, 4, 29, 28, (60, 84, 140))
    rect(img, 4, 5, 28, 27, (236, 240, 248))
    rect(img, 4, 5, 28, 9, (70, 110, 190))
    for y, knob in ((13, 10), (18, 19), (23, 14)):
        rect(img, 7, y, 25, y + 1, (110, 110, 110))
        rect(img, knob - 1, y - 2, knob + 2, y + 3, (20, 60, 120))
        rect(img, knob, y - 1, knob + 1, y + 2, (40, 120, 210))
    fax = fax_icon(32, (255, 255, 255), (40, 90, 160), (255, 200, 60))
    for y in range(32):
        for x in range(32):
            p = fax[y][x]
            img[y][32 + x] = KEY if len(p) == 4 and p[3] == 0 else p[:3]
    # The server: a dark cabinet with three drive bays and their lamps, a cable to a bar below.
    rect(img, 64 + 8, 2, 64 + 24, 22, (60, 84, 140))
    rect(img, 64 + 9, 3, 64 + 23, 21, (90, 120, 180))
    for y in (5, 10, 15):
        rect(img, 64 + 10, y, 64 + 22, y + 3, (236, 240, 248))
        rect(img, 64 + 19, y + 1, 64 + 21, y + 2, (40, 150, 60))
    rect(img, 64 + 15, 22, 64 + 17, 27, (60, 60, 60))
    rect(img, 64 + 3, 27, 64 + 29, 29, (60, 60, 60))
    for x in (5, 15, 25):
        rect(img, 64 + x, 25, 64 + x + 2, 31, (40, 90, 160))
    return img


INK = (21, 66, 139)          # the skin's dark blue: outlines, text lines
BLUE = (40, 90, 160)
SKY = (191, 219, 255)        # the skin's light blue
GREEN = (40, 150, 60)
RED = (200, 30, 30)
WHITE = (255, 255, 255)


def page(c, x0, y0, x1, y1, fold, lines, lw=1.0):
    """A sheet with its top right corner folded over and lines of text."""
    outline = in_polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
    inner = in_polygon([(x0 + lw, y0 + lw), (x1 - fold - lw * 0.4, y0 + lw), (x1 - lw, y0 + fold + lw * 0.4),
                        (x1 - lw, y1 - lw), (x0 + lw, y1 - lw)])
    c.fill(outline, solid(INK))
    c.fill(inner, vpaint(y0, y1, WHITE, (222, 233, 248)))
    c.fill(in_polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), solid(SKY))
    c.fill(in_stroke([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], lw), solid(INK))
    for y, right in lines:
        c.fill(in_rect(x0 + 2 * lw + 1, y, right, y + lw), solid((120, 150, 200)))


def emblem(n):
    """The program's emblem: a fax page on a blue disc (the ribbon's application button, the tray)."""
    c = Smooth(n, n)
    r = n / 2.0 - 0.5
    c.fill(in_ellipse(n / 2.0, n / 2.0, r, r), solid((15, 50, 110)))
    c.fill(in_ellipse(n / 2.0, n / 2.0, r - 1, r - 1), vpaint(n / 2.0 - r, n / 2.0 + r, (120, 175, 240), INK))
    if n > 24:
        c.fill(in_ellipse(n / 2.0, n * 0.3, r * 0.72, r * 0.42), solid((255, 255, 255, 60)))
        u = n / 45.0
        page(c, 14 * u, 9.5 * u, 31 * u, 35.5 * u, 6 * u, [(y * u, 27 * u) for y in (17, 21, 25, 29)], 1.3 * u)
    else:
        # Small: on whole pixels, so that the sheet stays sharp.
        page(c, 4, 2, 12, 14, 3, [(7, 10), (9, 10), (11, 10)])
    return c


def envelope(c, u, open_):
    """A letter: closed, or open with a sheet standing out of it."""
    x0, x1, y0, y1 = 3 * u, 29 * u, 12 * u, 28 * u
    lw = max(1.0, 1.2 * u)
    if open_:
        c.fill(in_polygon([(x0, y0), (16 * u, 3 * u), (x1, y0)]), solid(INK))
        c.fill(in_polygon([(x0 + 2 * lw, y0), (16 * u, 3 * u + 1.6 * lw), (x1 - 2 * lw, y0)]), solid((205, 222, 245)))
        c.fill(in_rect(7 * u, 6 * u, 25 * u, 20 * u), solid(INK))
        c.fill(in_rect(7 * u + lw, 6 * u + lw, 25 * u - lw, 20 * u), solid(WHITE))
        for y in (9, 12, 15):
            c.fill(in_rect(10 * u, y * u, 22 * u, y * u + lw), solid((120, 150, 200)))
    c.fill(in_rect(x0, y0, x1, y1), solid(INK))
    c.fill(in_rect(x0 + lw, y0 + lw, x1 - lw, y1 - lw), vpaint(y0, y1, WHITE, (214, 228, 248)))
    if open_:
        c.fill(in_stroke([(x0 + lw, y1 - lw), (16 * u, 18 * u), (x1 - lw, y1 - lw)], lw), solid(INK))
        c.fill(in_stroke([(x0 + lw, y0 + lw), (16 * u, 21 * u), (x1 - lw, y0 + lw)], lw), solid((150, 175, 215)))
    else:
        c.fill(in_stroke([(x0 + lw, y0 + lw), (16 * u, 21 * u), (x1 - lw, y0 + lw)], lw), solid(INK))
        c.fill(in_ellipse(26 * u, 11 * u, 5 * u, 5 * u), solid(WHITE))
        c.fill(in_ellipse(26 * u, 11 * u, 4 * u, 4 * u), solid((240, 130, 20)))


def curved_arrow(c, u, right):
    """A bold arrow coming up from below and turning to point left (reply) or right (forward)."""
    def fx(x):
        return (32 - x) * u if right else x * u
    arc = [(fx(13 + 12 * math.cos(math.radians(a))), (27 - 12 * math.sin(math.radians(a))) * u)
           for a in range(90, -1, -10)]
    w = 5.5 * u
    c.fill(in_stroke(arc, w + 2 * max(1.0, u)), solid((20, 95, 35)))
    c.fill(in_polygon([(fx(2), 15 * u), (fx(13), 6 * u), (fx(13), 24 * u)]), solid((20, 95, 35)))
    c.fill(in_stroke(arc, w), vpaint(10 * u, 28 * u, (120, 210, 110), GREEN))
    c.fill(in_polygon([(fx(2 + 1.8), 15 * u), (fx(12), 8.2 * u), (fx(12), 21.8 * u)]),
           vpaint(8 * u, 22 * u, (120, 210, 110), GREEN))


def printer(c, u):
    lw = max(1.0, 1.2 * u)
    page(c, 8 * u, 2 * u, 24 * u, 14 * u, 4 * u, [], lw)
    c.fill(in_round_rect(3 * u, 11 * u, 29 * u, 24 * u, 2.5 * u), solid(INK))
    c.fill(in_round_rect(3 * u + lw, 11 * u + lw, 29 * u - lw, 24 * u - lw, 2.5 * u - lw),
           vpaint(11 * u, 24 * u, (236, 242, 252), (150, 175, 215)))
    c.fill(in_ellipse(24.5 * u, 15 * u, 1.6 * u, 1.6 * u), solid(GREEN))
    c.fill(in_rect(7 * u, 20 * u, 25 * u, 21.5 * u), solid(INK))
    page(c, 8 * u, 21 * u, 24 * u, 30 * u, 0, [(y * u, 21 * u) for y in (24, 27)] if u > 0.6 else [], lw)


def blocked_number(c, u):
    """A telephone, its handset on the key pad, behind a red no-entry sign."""
    lw = max(1.0, 1.2 * u)
    handset = [(5 * u, 9 * u), (9 * u, 5 * u), (16 * u, 4 * u), (23 * u, 5 * u), (27 * u, 9 * u)]
    c.fill(in_stroke(handset, 6 * u + 2 * lw), solid(INK))
    c.fill(in_stroke(handset, 6 * u), vpaint(2 * u, 12 * u, (90, 140, 210), BLUE))
    c.fill(in_round_rect(7 * u, 13 * u, 25 * u, 27 * u, 3 * u), solid(INK))
    c.fill(in_round_rect(7 * u + lw, 13 * u + lw, 25 * u - lw, 27 * u - lw, 3 * u - lw),
           vpaint(13 * u, 27 * u, (236, 242, 252), (160, 185, 225)))
    for ky in (16.5, 20, 23.5):
        for kx in (11, 16, 21):
            c.fill(in_ellipse(kx * u, ky * u, 1.3 * u, 1.3 * u), solid(BLUE))
    cx, cy, r = 22 * u, 22 * u, 9 * u
    c.fill(in_ellipse(cx, cy, r, r), solid(WHITE))
    ring = minus(in_ellipse(cx, cy, r - 0.5 * u, r - 0.5 * u), in_ellipse(cx, cy, r - 3 * u, r - 3 * u))
    c.fill(ring, solid(RED))
    d = (r - 1.5 * u) * 0.7071
    bar, face = in_stroke([(cx - d, cy - d), (cx + d, cy + d)], 2.6 * u), in_ellipse(cx, cy, r - 1, r - 1)
    c.fill(lambda x, y: bar(x, y) and face(x, y), solid(RED))


def about_pattern_233():
    """The about box's pattern, 16 x 16, repeated over the whole box: a light blue ground with a
    faint lattice of lighter diagonals and a darker dot in the middle of every diamond; it tiles
    without seams, so it fits a box of any size."""
    ground, line, dot = (214, 230, 251), (240, 246, 255), (188, 208, 240)
    img = canvas(16, 16, ground)
    for y in range(16):
        for x in range(16):
            if (x + y) % 16 == 0 or (x - y) % 16 == 0:
                img[y][x] = line
            elif (x + y) % 16 == 8 and (x - y) % 16 == 8:
                img[y][x] = dot
    return img


def reply(c, u):
    """A sheet with the arrow turning back to the left over it."""
    page(c, 12 * u, 2 * u, 29 * u, 24 * u, 5 * u, [(y * u, 25 * u) for y in (8, 12, 16)] if u > 0.6 else [],
         max(1.0, 1.2 * u))
    curved_arrow(c, u, False)


def forward(c, u):
    """A sheet with the arrow going on to the right over it."""
    page(c, 3 * u, 2 * u, 20 * u, 24 * u, 5 * u, [(y * u, 16 * u) for y in (8, 12, 16)] if u > 0.6 else [],
         max(1.0, 1.2 * u))
    curved_arrow(c, u, True)


def disk(c, u, x0, y0, s):
    """A floppy disk s wide at (x0, y0): dark body, metal shutter at the top, white label below."""
    lw = max(1.0, 1.2 * u)
    c.fill(in_round_rect(x0, y0, x0 + s, y0 + s, 2 * u), solid(INK))
    c.fill(in_round_rect(x0 + lw, y0 + lw, x0 + s - lw, y0 + s - lw, 2 * u - lw),
           vpaint(y0, y0 + s, (90, 140, 210), BLUE))
    c.fill(in_rect(x0 + s * 0.25, y0 + lw, x0 + s * 0.75, y0 + s * 0.36), solid((210, 215, 225)))
    c.fill(in_rect(x0 + s * 0.56, y0 + s * 0.08, x0 + s * 0.67, y0 + s * 0.3), solid(INK))
    c.fill(in_rect(x0 + s * 0.18, y0 + s * 0.52, x0 + s * 0.82, y0 + s - lw), solid(WHITE))
    if u > 0.6:
        for y in (0.64, 0.76, 0.88):
            c.fill(in_rect(x0 + s * 0.26, y0 + s * y, x0 + s * 0.74, y0 + s * y + lw * 0.8),
                   solid((120, 150, 200)))


def save(c, u):
    disk(c, u, 3 * u, 3 * u, 26 * u)


def save_as(c, u):
    """The disk with a pencil across its corner: stored under a new name."""
    disk(c, u, 2 * u, 2 * u, 22 * u)
    c.fill(in_stroke([(29 * u, 14 * u), (15 * u, 28 * u)], 6.4 * u), solid((90, 60, 30)))
    c.fill(in_stroke([(29 * u, 14 * u), (16 * u, 27 * u)], 4 * u), solid((250, 200, 60)))
    c.fill(in_polygon([(14.5 * u, 24.5 * u), (18.5 * u, 28.5 * u), (12 * u, 31 * u)]), solid((230, 200, 160)))
    c.fill(in_polygon([(12.8 * u, 28.3 * u), (14.7 * u, 30.2 * u), (12 * u, 31 * u)]), solid(INK))


def send(c, u):
    """A sheet going off to the right with a bold arrow: sent, or passed on for approval."""
    page(c, 3 * u, 2 * u, 20 * u, 26 * u, 5 * u, [(y * u, 16 * u) for y in (8, 12, 16, 20)] if u > 0.6 else [],
         max(1.0, 1.2 * u))
    body = [(12 * u, 19 * u), (22 * u, 19 * u), (22 * u, 13 * u), (31 * u, 22 * u), (22 * u, 31 * u),
            (22 * u, 25 * u), (12 * u, 25 * u)]
    c.fill(in_polygon(body), solid((20, 95, 35)))
    inner = [(13.2 * u, 20.2 * u), (23.2 * u, 20.2 * u), (23.2 * u, 16 * u), (29.3 * u, 22 * u),
             (23.2 * u, 28 * u), (23.2 * u, 23.8 * u), (13.2 * u, 23.8 * u)]
    c.fill(in_polygon(inner), vpaint(13 * u, 31 * u, (120, 210, 110), GREEN))


def ribbon_strip(n):
    """The command pictures of the reading, writing and approval windows, n x n each, side by side:
    2 save, 3 save as, 4 print, 5 block the sender's number, 6 send (or submit), 7 reply, 8 mark
    as read, 9 mark as unread, 10 forward. The other places of the strip are not used and stay
    empty."""
    u = n / 32.0
    strip = [[(0, 0, 0, 0)] * (11 * n) for _ in range(n)]
    pictures = {
        2: save,
        3: save_as,
        4: printer,
        6: send,
        5: blocked_number,
        7: reply,
        8: lambda c, u: envelope(c, u, True),
        9: lambda c, u: envelope(c, u, False),
        10: forward,
    }
    for index, draw in pictures.items():
        c = Smooth(n, n)
        draw(c, u)
        paste(strip, c.rows(), index * n)
    return strip


def magnifier(c, sign):
    """A lens with a handle and a plus or minus in it (zoom in, zoom out), 20 x 20."""
    c.fill(in_stroke([(12.5, 12.5), (17.5, 17.5)], 3.6), solid((90, 60, 30)))
    c.fill(in_ellipse(8, 8, 6.6, 6.6), solid(INK))
    c.fill(in_ellipse(8, 8, 5.2, 5.2), vpaint(2, 14, WHITE, SKY))
    c.fill(in_rect(5, 7.25, 11, 8.75), solid(INK))
    if sign > 0:
        c.fill(in_rect(7.25, 5, 8.75, 11), solid(INK))


def small_page(c, x0, y0, x1, y1, lines=True):
    """A sheet for the 20-pixel buttons, its corner folded, on whole pixels so it stays sharp."""
    page(c, x0, y0, x1, y1, 3, [(y, x1 - 2) for y in range(y0 + 4, y1 - 2, 2)] if lines else [])


def turn_arrow(c, left):
    """A page with an arrow turning round its top, to the left or to the right."""
    small_page(c, 5, 7, 15, 19)
    def fx(x):
        return x if left else 20 - x
    arc = [(fx(10 + 6.5 * math.cos(math.radians(a))), 8 - 5.5 * math.sin(math.radians(a))) for a in range(0, 181, 15)]
    c.fill(in_stroke(arc, 2.2), solid(GREEN))
    c.fill(in_polygon([(fx(0.5), 6), (fx(7), 6), (fx(3.5), 11)]), solid(GREEN))


def actual_size(c):
    """A page with "1:1" on it."""
    small_page(c, 3, 1, 17, 19, False)
    for x0 in (5.5, 12.5):
        c.fill(in_rect(x0, 6, x0 + 2, 15), solid(INK))
        c.fill(in_rect(x0 - 1, 6, x0, 8), solid(INK))
    c.fill(in_rect(9.5, 8, 11, 9.5), solid(INK))
    c.fill(in_rect(9.5, 12, 11, 13.5), solid(INK))


def fit_window(c):
    """A page inside a screen's frame, arrows pointing out to its corners."""
    c.fill(in_rect(1, 2, 19, 18), solid(INK))
    c.fill(in_rect(2, 3, 18, 17), solid((236, 242, 252)))
    c.fill(in_rect(7, 6, 13, 14), solid((120, 150, 200)))
    c.fill(in_rect(8, 7, 12, 13), solid(WHITE))
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        tip = (10 + 7 * sx, 10 + 6 * sy)
        c.fill(in_polygon([tip, (tip[0] - 4 * sx, tip[1]), (tip[0], tip[1] - 4 * sy)]), solid(GREEN))


def page_arrow(c, right, bar):
    """A triangle pointing left or right, with a bar before it for the first and last page."""
    def fx(x):
        return 20 - x if right else x
    if bar:
        c.fill(in_polygon([(fx(3), 4), (fx(5.5), 4), (fx(5.5), 16), (fx(3), 16)]), solid(BLUE))
        points = [(fx(6.5), 10), (fx(16), 3.5), (fx(16), 16.5)]
    else:
        points = [(fx(4), 10), (fx(15), 3), (fx(15), 17)]
    c.fill(in_polygon(points), solid(INK))
    c.fill(minus(in_polygon(points), lambda x, y: not in_polygon(points)(x - (1.4 if not right else -1.4), y)),
           vpaint(3, 17, (150, 195, 250), BLUE))


def pencil_on_page(c):
    """Editing a fax: a pencil across a page."""
    small_page(c, 2, 1, 14, 18)
    c.fill(in_stroke([(17.5, 4.5), (8.5, 13.5)], 4.4), solid((90, 60, 30)))
    c.fill(in_stroke([(17.5, 4.5), (9, 13)], 2.6), solid((250, 200, 60)))
    c.fill(in_polygon([(8.5, 11.2), (10.8, 13.5), (6.5, 15.5)]), solid((230, 200, 160)))
    c.fill(in_polygon([(7.2, 14.2), (7.8, 14.8), (6.5, 15.5)]), solid(INK))


def seal(c, colour, tick):
    """A round seal, red for stamping; with a tick for approving."""
    if tick:
        small_page(c, 1, 1, 13, 16)
    cx, cy = (13, 13) if tick else (10, 10)
    r = 6.5 if tick else 8.5
    c.fill(in_ellipse(cx, cy, r, r), solid(colour))
    c.fill(in_ellipse(cx, cy, r - 1.6, r - 1.6), solid(WHITE))
    if tick:
        c.fill(in_stroke([(cx - 3, cy), (cx - 1, cy + 2.5), (cx + 3.2, cy - 2.5)], 2.0), solid(GREEN))
    else:
        c.fill(in_ellipse(cx, cy, r - 3.2, r - 3.2), solid(colour))
        c.fill(in_polygon([(cx, cy - 3.5), (cx + 1, cy - 1), (cx + 3.4, cy - 1), (cx + 1.5, cy + 0.6), (cx + 2.2, cy + 3.2),
                           (cx, cy + 1.6), (cx - 2.2, cy + 3.2), (cx - 1.5, cy + 0.6), (cx - 3.4, cy - 1), (cx - 1, cy - 1)]),
               solid(WHITE))


def cross(c, cx, cy, r):
    """A red cross: deleting, cancelling."""
    c.fill(in_stroke([(cx - r, cy - r), (cx + r, cy + r)], 2.6), solid(RED))
    c.fill(in_stroke([(cx - r, cy + r), (cx + r, cy - r)], 2.6), solid(RED))


def delete_pages(c):
    small_page(c, 2, 1, 14, 18)
    cross(c, 14, 14, 3.6)


def header_footer(c):
    """A page with a band across its top and its bottom."""
    small_page(c, 3, 1, 17, 19, False)
    for y0 in (3.5, 15):
        c.fill(in_rect(5, y0, 15, y0 + 2), solid((240, 130, 20)))
    for y in (8, 10, 12):
        c.fill(in_rect(5, y, 14, y + 1), solid((120, 150, 200)))


def cover_page(c):
    """A cover sheet: a page with a large title block and a line under it."""
    small_page(c, 3, 1, 17, 19, False)
    c.fill(in_rect(5, 5, 15, 10), solid(BLUE))
    c.fill(in_rect(6, 12, 14, 13), solid((120, 150, 200)))
    c.fill(in_rect(6, 15, 12, 16), solid((120, 150, 200)))


def add_to_pages(c):
    """Adding the header or footer: a page with a green plus."""
    small_page(c, 2, 1, 14, 18)
    c.fill(in_ellipse(14, 14, 5.5, 5.5), solid(GREEN))
    c.fill(in_rect(11, 13.2, 17, 14.8), solid(WHITE))
    c.fill(in_rect(13.2, 11, 14.8, 17), solid(WHITE))


def new_fax(c):
    """A new fax: a page with a star at its corner."""
    small_page(c, 2, 3, 14, 19)
    star = []
    for k in range(10):
        a = math.radians(-90 + 36 * k)
        r = 5.5 if k % 2 == 0 else 2.4
        star.append((14.5 + r * math.cos(a), 6 + r * math.sin(a)))
    c.fill(in_polygon(star), solid((200, 120, 0)))
    c.fill(in_polygon([(14.5 + (p[0] - 14.5) * 0.7, 6 + (p[1] - 6) * 0.7) for p in star]), solid((255, 215, 60)))


def logon_banner_227():
    """The log-on dialog's title banner, 327 x 60, laid across the dialog's top: the emblem on a
    deep blue sky, a sheet flying out of it to the right trailing light lines."""
    w, h = 327, 60
    c = Smooth(w, h)
    c.fill(in_rect(0, 0, w, h), lambda x, y: lerp(lerp((25, 70, 150), (70, 130, 210), y / h),
                                                  lerp((60, 120, 200), (140, 190, 240), y / h), x / w))
    for k, alpha in ((0, 70), (1, 50), (2, 35)):
        y0 = 18 + 9 * k
        wave = [(x, y0 + 6 * math.sin((x + 40 * k) / 38.0)) for x in range(60, w + 10, 6)]
        c.fill(in_stroke(wave, 2.0 - 0.4 * k), solid((255, 255, 255, alpha)))
    c.fill(in_rect(0, h - 3, w, h), solid((250, 200, 60)))
    logo = emblem(44)
    for y in range(44):
        for x in range(44):
            c.px[y + 8][x + 14] = blend(c.px[y + 8][x + 14], logo.px[y][x])
    sheet = Smooth(w, h)
    page(sheet, 262, 12, 290, 48, 7, [(y, 285) for y in (22, 27, 32, 37)], 1.3)
    for y in range(h):
        for x in range(w):
            c.px[y][x] = blend(c.px[y][x], sheet.px[y][x])
    return c


def blend(dst, src):
    """src over dst, both premultiplied (r, g, b, a) between 0 and 1."""
    return tuple(s + d * (1.0 - src[3]) for s, d in zip(src, dst))


def voice_message():
    """What the viewer shows above the player of a voice message, 96 x 96: a loudspeaker sending
    out sound waves over a sheet."""
    c = Smooth(96, 96)
    page(c, 14, 6, 82, 90, 14, [], 2.0)
    c.fill(in_polygon([(22, 38), (34, 38), (52, 22), (52, 74), (34, 58), (22, 58)]), solid(INK))
    c.fill(in_polygon([(25, 41), (35, 41), (49, 28.5), (49, 67.5), (35, 55), (25, 55)]),
           vpaint(22, 74, (120, 175, 240), BLUE))
    for r, alpha in ((10, 255), (18, 200), (26, 140)):
        ring = minus(in_ellipse(52, 48, r + 2.2, r + 2.2), in_ellipse(52, 48, r, r))
        c.fill(lambda x, y, ring=ring: ring(x, y) and x > 55 and abs(y - 48) < (x - 52) * 1.3, solid(GREEN + (alpha,)))
    return c


# The pictures of the commands on the toolbars, by command id; the page box (32877) and the header
# position box (32873) are edit boxes in place of their buttons and keep an empty place.
TOOLBAR_PICTURES = {
    57600: new_fax,
    32794: lambda c: magnifier(c, 1),
    32795: lambda c: magnifier(c, -1),
    32829: lambda c: turn_arrow(c, True),
    32830: lambda c: turn_arrow(c, False),
    32831: actual_size,
    32836: fit_window,
    32832: lambda c: page_arrow(c, False, True),
    32834: lambda c: page_arrow(c, False, False),
    32835: lambda c: page_arrow(c, True, False),
    32833: lambda c: page_arrow(c, True, True),
    32866: pencil_on_page,
    32867: pencil_on_page,
    32868: lambda c: seal(c, RED, True),
    32870: delete_pages,
    32862: lambda c: seal(c, RED, False),
    32871: header_footer,
    32872: cover_page,
    32874: add_to_pages,
    32875: lambda c: cross(c, 10, 10, 5.5),
}

# The toolbars' buttons in order (separators left out), as the windows load them.
VIEW_BUTTONS = [32794, 32795, 32829, 32830, 32831, 32836, 32832, 32834, 32877, 32835, 32833]
TOOLBARS = {
    110: [57600],
    117: VIEW_BUTTONS + [32866, 32868, 32870],
    174: VIEW_BUTTONS + [32862, 32867, 32870, 32871, 32872],
    187: VIEW_BUTTONS,
    188: [32873, 32874, 32875],
}
TOOLBAR_IMAGE = 20


def toolbar_strip(buttons):
    """A toolbar's pictures side by side, one 20 x 20 place per button, as the toolbar loads them."""
    n = TOOLBAR_IMAGE
    strip = [[(0, 0, 0, 0)] * (n * len(buttons)) for _ in range(n)]
    for index, command in enumerate(buttons):
        draw = TOOLBAR_PICTURES.get(command)
        if draw:
            c = Smooth(n, n)
            draw(c)
            paste(strip, c.rows(), index * n)
    return strip


class Scaled:
    """Draws a picture laid out on a grid of `grid` pixels (the toolbars' 20-pixel pictures) onto a
    Smooth canvas of another size."""

    def __init__(self, c, grid):
        self.c, self.k = c, grid / float(c.w)

    def fill(self, shape, paint):
        k = self.k
        self.c.fill(lambda x, y: shape(x * k, y * k), lambda x, y: paint(x * k, y * k))


# The image editor's pictures, laid out on 32 units (u = size / 32).
WOOD = (90, 60, 30)
YELLOW = (250, 200, 60)
STEEL = (150, 160, 175)


def open_folder(c, u):
    """A folder opening, a sheet standing out of it."""
    lw = max(1.0, 1.2 * u)
    c.fill(in_polygon([(2 * u, 8 * u), (11 * u, 8 * u), (14 * u, 11 * u), (27 * u, 11 * u), (27 * u, 28 * u),
                       (2 * u, 28 * u)]), solid((170, 120, 20)))
    page(c, 8 * u, 3 * u, 25 * u, 22 * u, 4 * u, [(y * u, 21 * u) for y in (9, 13, 17)] if u > 0.6 else [], lw)
    c.fill(in_polygon([(2 * u, 28 * u), (7 * u, 15 * u), (31 * u, 15 * u), (26 * u, 28 * u)]), solid((170, 120, 20)))
    c.fill(in_polygon([(2 * u + 1.4 * lw, 28 * u - lw), (7 * u + lw, 15 * u + lw), (31 * u - 1.6 * lw, 15 * u + lw),
                       (26 * u - lw, 28 * u - lw)]), vpaint(15 * u, 28 * u, (255, 225, 120), (240, 180, 50)))


def windows(c, u):
    """Two windows, one in front of the other: the list of open documents."""
    lw = max(1.0, 1.2 * u)
    for x0, y0 in ((3 * u, 4 * u), (11 * u, 12 * u)):
        c.fill(in_rect(x0, y0, x0 + 18 * u, y0 + 15 * u), solid(INK))
        c.fill(in_rect(x0 + lw, y0 + lw, x0 + 18 * u - lw, y0 + 15 * u - lw), solid(WHITE))
        c.fill(in_rect(x0 + lw, y0 + lw, x0 + 18 * u - lw, y0 + 4.5 * u), vpaint(y0, y0 + 4.5 * u, (120, 175, 240), BLUE))


def about(c, u):
    """An "i" on a blue disc."""
    c.fill(in_ellipse(16 * u, 16 * u, 14 * u, 14 * u), solid(INK))
    c.fill(in_ellipse(16 * u, 16 * u, 12.6 * u, 12.6 * u), vpaint(3 * u, 29 * u, (120, 175, 240), BLUE))
    c.fill(in_ellipse(16 * u, 9.5 * u, 2.4 * u, 2.4 * u), solid(WHITE))
    c.fill(in_round_rect(13.8 * u, 13.5 * u, 18.2 * u, 25 * u, 1 * u), solid(WHITE))


def undo_arrow(c, u, back):
    """An arrow bending over from one side to the other: back to the left (undo) or on to the right
    (redo)."""
    def fx(x):
        return x * u if back else (32 - x) * u
    arc = [(fx(17 + 9 * math.cos(math.radians(a))), (19 - 9 * math.sin(math.radians(a))) * u)
           for a in range(-60, 181, 10)]
    c.fill(in_stroke(arc, 6.5 * u), solid((20, 70, 140)))
    c.fill(in_polygon([(fx(1.5), 16 * u), (fx(15), 16 * u), (fx(8), 27 * u)]), solid((20, 70, 140)))
    c.fill(in_stroke(arc, 4 * u), vpaint(8 * u, 28 * u, (120, 175, 240), BLUE))
    c.fill(in_polygon([(fx(4.2), 17.5 * u), (fx(12.3), 17.5 * u), (fx(8), 24.3 * u)]),
           vpaint(16 * u, 25 * u, (120, 175, 240), BLUE))


def paste_board(c, u):
    """A clipboard with a sheet on it."""
    lw = max(1.0, 1.2 * u)
    c.fill(in_round_rect(4 * u, 5 * u, 24 * u, 30 * u, 2 * u), solid(WOOD))
    c.fill(in_round_rect(4 * u + lw, 5 * u + lw, 24 * u - lw, 30 * u - lw, 2 * u - lw), solid((200, 150, 90)))
    c.fill(in_round_rect(9 * u, 2 * u, 19 * u, 8 * u, 1.5 * u), solid(STEEL))
    c.fill(in_rect(11 * u, 3.5 * u, 17 * u, 5 * u), solid(INK))
    page(c, 13 * u, 11 * u, 29 * u, 31 * u, 4 * u, [(y * u, 26 * u) for y in (17, 21, 25)] if u > 0.6 else [], lw)


def scissors(c, u):
    """Open scissors: two blades crossing at the pin, two rings below."""
    for x0, x1 in ((9, 22), (23, 10)):
        c.fill(in_stroke([(x0 * u, 3 * u), (x1 * u, 20 * u)], 3.4 * u), solid(STEEL))
        c.fill(in_stroke([(x0 * u, 3 * u), (x1 * u, 20 * u)], 1.4 * u), solid((225, 230, 238)))
    for cx in (9, 23):
        ring = minus(in_ellipse(cx * u, 24 * u, 5.2 * u, 5.2 * u), in_ellipse(cx * u, 24 * u, 2.8 * u, 2.8 * u))
        c.fill(ring, solid(RED))
    c.fill(in_ellipse(16 * u, 12 * u, 1.6 * u, 1.6 * u), solid(INK))


def copy_pages(c, u):
    """Two sheets, the copy in front of the first."""
    lw = max(1.0, 1.2 * u)
    lines = u > 0.6
    page(c, 3 * u, 2 * u, 19 * u, 22 * u, 4 * u, [(y * u, 16 * u) for y in (8, 12, 16)] if lines else [], lw)
    page(c, 13 * u, 10 * u, 29 * u, 30 * u, 4 * u, [(y * u, 26 * u) for y in (16, 20, 24)] if lines else [], lw)


def arrow_cursor(c, u):
    """The pointer: choosing and moving what is drawn."""
    tip = [(8 * u, 3 * u), (8 * u, 26 * u), (13.5 * u, 21 * u), (17.5 * u, 29.5 * u), (21.5 * u, 27.5 * u),
           (17.5 * u, 19.5 * u), (24.5 * u, 19.5 * u)]
    c.fill(in_polygon(tip), solid(INK))
    inner = [(9.6 * u, 7 * u), (9.6 * u, 22.3 * u), (14 * u, 18.4 * u), (18.2 * u, 27.4 * u), (19.5 * u, 26.8 * u),
             (15.2 * u, 17.9 * u), (20.6 * u, 17.9 * u)]
    c.fill(in_polygon(inner), solid(WHITE))


def dashed(c, u, points):
    """A dashed outline along the points (closed), dark dashes on a white line."""
    lw = max(1.0, 1.6 * u)
    c.fill(in_stroke(points + [points[0]], lw + max(1.0, 0.8 * u)), solid(WHITE))
    length = 0.0
    dash = 4 * u
    for (ax, ay), (bx, by) in zip(points, points[1:] + [points[0]]):
        d = math.hypot(bx - ax, by - ay)
        steps = max(1, int(d / (dash / 2)))
        for k in range(steps):
            t0, t1 = k / steps, (k + 1) / steps
            if int((length + d * t0) / dash) % 2 == 0:
                c.fill(in_stroke([(ax + (bx - ax) * t0, ay + (by - ay) * t0), (ax + (bx - ax) * t1, ay + (by - ay) * t1)],
                                 lw), solid(INK))
        length += d


def select_rect(c, u):
    dashed(c, u, [(4 * u, 7 * u), (28 * u, 7 * u), (28 * u, 25 * u), (4 * u, 25 * u)])


def select_ellipse(c, u):
    dashed(c, u, [(16 * u + 12 * u * math.cos(math.radians(a)), 16 * u + 9.5 * u * math.sin(math.radians(a)))
                  for a in range(0, 360, 12)])


def select_free(c, u):
    """A lasso drawn free-hand around a place."""
    dashed(c, u, [(6 * u, 12 * u), (12 * u, 5 * u), (20 * u, 7 * u), (27 * u, 5 * u), (28 * u, 14 * u),
                  (23 * u, 19 * u), (26 * u, 26 * u), (16 * u, 28 * u), (9 * u, 24 * u), (4 * u, 20 * u)])


def pencil(c, u):
    """A pencil drawing a thin line."""
    c.fill(in_stroke([(4 * u, 29 * u), (13 * u, 27 * u)], max(1.0, 1.4 * u)), solid(INK))
    c.fill(in_stroke([(27 * u, 5 * u), (10 * u, 22 * u)], 7.2 * u), solid(WOOD))
    c.fill(in_stroke([(27 * u, 5 * u), (10.8 * u, 21.2 * u)], 4.8 * u), solid(YELLOW))
    c.fill(in_stroke([(28.5 * u, 3.5 * u), (25 * u, 7 * u)], 6.4 * u), solid((240, 140, 150)))
    c.fill(in_polygon([(8 * u, 17.5 * u), (14.5 * u, 24 * u), (4 * u, 28 * u)]), solid((230, 200, 160)))
    c.fill(in_polygon([(5.6 * u, 24.4 * u), (7.6 * u, 26.4 * u), (4 * u, 28 * u)]), solid(INK))


def eraser(c, u):
    """A block of rubber on a slant, its end worn white, over a wiped line."""
    c.fill(in_stroke([(3 * u, 28 * u), (29 * u, 28 * u)], max(1.0, 1.2 * u)), solid((120, 150, 200)))
    body = [(4 * u, 20 * u), (16 * u, 8 * u), (28 * u, 15 * u), (16 * u, 27 * u)]
    c.fill(in_polygon(body), solid(INK))
    c.fill(in_polygon([(6.2 * u, 20 * u), (16.3 * u, 10 * u), (26 * u, 15.4 * u), (16 * u, 25.3 * u)]),
           solid((235, 110, 140)))
    c.fill(in_polygon([(6.2 * u, 20 * u), (11.5 * u, 14.7 * u), (21 * u, 20.4 * u), (16 * u, 25.3 * u)]),
           solid((245, 245, 250)))


def brush(c, u):
    """A paint brush with a wet tip over a broad stroke."""
    c.fill(in_stroke([(4 * u, 28 * u), (11 * u, 26 * u), (18 * u, 28.5 * u)], 3.4 * u), solid((30, 110, 200)))
    c.fill(in_stroke([(28 * u, 3 * u), (17 * u, 14 * u)], 4 * u), solid(WOOD))
    c.fill(in_stroke([(18 * u, 13 * u), (14.5 * u, 16.5 * u)], 5.6 * u), solid(STEEL))
    c.fill(in_polygon([(11 * u, 15 * u), (17 * u, 21 * u), (10 * u, 26 * u), (5 * u, 24 * u), (6 * u, 20 * u)]),
           solid((30, 110, 200)))


def fill_bucket(c, u):
    """A tipped paint bucket pouring a drop."""
    lw = max(1.0, 1.2 * u)
    body = [(4 * u, 14 * u), (14 * u, 4 * u), (26 * u, 16 * u), (16 * u, 26 * u)]
    c.fill(in_polygon(body), solid(INK))
    c.fill(in_polygon([(6 * u + lw, 14 * u), (14 * u, 6 * u + lw), (24 * u - lw, 16 * u), (16 * u, 24 * u - lw)]),
           vpaint(4 * u, 26 * u, WHITE, (180, 195, 220)))
    c.fill(in_polygon([(4 * u, 14 * u), (9 * u, 9 * u), (18 * u, 12 * u), (12 * u, 19 * u)]), solid((30, 110, 200)))
    c.fill(in_ellipse(27 * u, 25 * u, 3 * u, 4 * u), solid((30, 110, 200)))
    c.fill(in_polygon([(24.2 * u, 23.5 * u), (27 * u, 16 * u), (29.8 * u, 23.5 * u)]), solid((30, 110, 200)))


def picker(c, u):
    """An eyedropper taking up a colour."""
    c.fill(in_stroke([(25 * u, 7 * u), (9 * u, 23 * u)], 4.2 * u), solid(INK))
    c.fill(in_stroke([(24 * u, 8 * u), (9.6 * u, 22.4 * u)], 2.4 * u), solid((225, 235, 245)))
    c.fill(in_stroke([(17 * u, 15 * u), (10 * u, 22 * u)], 2.4 * u), solid((30, 110, 200)))
    c.fill(in_stroke([(28 * u, 4 * u), (23 * u, 9 * u)], 6.5 * u), solid((40, 40, 50)))
    c.fill(in_stroke([(19 * u, 7 * u), (25 * u, 13 * u)], 2.6 * u), solid((40, 40, 50)))
    c.fill(in_stroke([(8.5 * u, 23.5 * u), (4 * u, 28 * u)], 1.6 * u), solid(INK))
    c.fill(in_ellipse(4 * u, 28.5 * u, 1.8 * u, 1.8 * u), solid((30, 110, 200)))


def line_tool(c, u):
    c.fill(in_stroke([(4 * u, 27 * u), (28 * u, 5 * u)], 2.6 * u), solid(INK))


def ellipse_tool(c, u, filled):
    c.fill(in_ellipse(16 * u, 16 * u, 13 * u, 9.5 * u), solid(INK))
    inside = in_ellipse(16 * u, 16 * u, 13 * u - 2.4 * u, 9.5 * u - 2.4 * u)
    c.fill(inside, vpaint(6 * u, 26 * u, (120, 175, 240), BLUE) if filled else solid(WHITE))


def square_tool(c, u, filled):
    c.fill(in_rect(5 * u, 5 * u, 27 * u, 27 * u), solid(INK))
    inside = in_rect(7.4 * u, 7.4 * u, 24.6 * u, 24.6 * u)
    c.fill(inside, vpaint(5 * u, 27 * u, (120, 175, 240), BLUE) if filled else solid(WHITE))


def text_tool(c, u):
    """A capital A: writing text onto the page."""
    outline = in_polygon([(3 * u, 29 * u), (13 * u, 3 * u), (19 * u, 3 * u), (29 * u, 29 * u), (23.5 * u, 29 * u),
                          (21 * u, 22 * u), (11 * u, 22 * u), (8.5 * u, 29 * u)])
    c.fill(minus(outline, in_polygon([(12.6 * u, 17.5 * u), (16 * u, 8 * u), (19.4 * u, 17.5 * u)])), solid(INK))


def grid20(draw):
    """One of the toolbars' 20-pixel pictures, for a strip of another size."""
    return lambda c, u: draw(Scaled(c, 20))


# The image editor's ribbon strips (written to resources/bitmaps/imageeditor/): each command's
# picture at its place in its category's strip, small (16) and large (32); other places stay empty.
EDITOR_HOME = {  # 110 small, 111 large: 17 places
    0: grid20(new_fax),                                     # 新建
    1: open_folder,                                         # 打开
    2: save,                                                # 保存
    3: printer,                                             # 打印
    4: grid20(lambda c: turn_arrow(c, True)),               # 左旋转
    5: grid20(lambda c: turn_arrow(c, False)),              # 右旋转
    9: grid20(lambda c: magnifier(c, 1)),                   # 放大
    10: grid20(actual_size),                                # 原始大小
    11: grid20(lambda c: magnifier(c, -1)),                 # 缩小
    12: grid20(lambda c: page_arrow(c, False, False)),      # 上一页
    13: grid20(lambda c: page_arrow(c, True, False)),       # 下一页
    14: windows,                                            # 窗口
    15: about,                                              # 关于
}
EDITOR_DRAW = {  # 231 small, 233 large: 20 places
    0: lambda c, u: undo_arrow(c, u, True),                 # 撤销
    1: lambda c, u: undo_arrow(c, u, False),                # 重做
    2: paste_board,                                         # 粘贴
    3: scissors,                                            # 剪切
    4: copy_pages,                                          # 复制
    5: arrow_cursor,                                        # 选择
    6: select_rect,                                         # 矩形选择
    7: select_ellipse,                                      # 圆形选择
    8: select_free,                                         # 任意选择
    9: pencil,                                              # 铅笔
    10: eraser,                                             # 橡皮
    11: brush,                                              # 画刷
    12: fill_bucket,                                        # 填充
    13: picker,                                             # 吸管
    14: line_tool,                                          # 直线
    15: lambda c, u: ellipse_tool(c, u, False),             # 椭圆
    16: lambda c, u: ellipse_tool(c, u, True),              # 填充椭圆
    17: lambda c, u: square_tool(c, u, False),              # 正方形
    18: lambda c, u: square_tool(c, u, True),               # 填充正方形
    19: text_tool,                                          # 文字
}


def editor_strip(pictures, places, n):
    strip = [[(0, 0, 0, 0)] * (places * n) for _ in range(n)]
    for index, draw in pictures.items():
        c = Smooth(n, n)
        draw(c, n / 32.0)
        paste(strip, c.rows(), index * n)
    return strip


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp("115.bmp", folder_strip())
    write_bmp("122.bmp", options_icons_122())
    write_bmp("146.bmp", gradient_146())
    write_bmp("170.bmp", [[(191, 219, 255)] * 5 for _ in range(150)])
    # Tooltip icon: the fax machine on a light ground.
    write_png("215.png", fax_icon(16, (255, 255, 255), (40, 90, 160), (255, 200, 60)))
    # The new-fax pop-up's picture, 32 x 32.
    write_png("177.png", fax_icon(32, (255, 255, 255), (40, 90, 160), (255, 200, 60)))
    # Tray animation frames (group 191): the fax machine, its paper flashing orange and white.
    write_png("191-0.png", fax_icon(16, (255, 255, 255), (40, 90, 160), (255, 200, 60)))
    write_png("191-1.png", fax_icon(16, (255, 160, 40), (40, 90, 160), (255, 255, 255)))
    write_png("191-2.png", fax_icon(16, (255, 255, 255), (80, 140, 220), (255, 200, 60)))
    # Page viewer's voice panel: the progress slider (channel 159, thumb normal 160, pressed 161,
    # hovered 162) and the volume slider (163, 164, 165, channel 166), 11 x 18 thumbs.
    for channel_id, thumb_ids in ((159, (160, 161, 162)), (166, (163, 164, 165))):
        channel = canvas(8, 18)
        vgradient(channel, 0, 7, 8, 11, (120, 180, 250), (30, 90, 170))
        write_bmp("%d.bmp" % channel_id, channel)
        for bmp_id, (top, bottom) in zip(thumb_ids, (((250, 250, 250), (170, 190, 220)),
                                                     ((170, 200, 240), (90, 140, 210)),
                                                     ((255, 255, 255), (150, 200, 255)))):
            thumb = canvas(11, 18)
            vgradient(thumb, 1, 2, 10, 16, top, bottom)
            for x0, y0, x1, y1 in ((1, 2, 10, 3), (1, 15, 10, 16), (1, 2, 2, 16), (9, 2, 10, 16)):
                rect(thumb, x0, y0, x1, y1, (80, 100, 130))
            write_bmp("%d.bmp" % bmp_id, thumb)
    # Its buttons, cut from 279 x 59 sheets (one sheet per state: normal 158, hover 157,
    # pressed 156, disabled 155; 154 the mask): play at (10, 20)-(39, 50), stop at (43, 24)-(65, 47),
    # mute at (140, 24)-(161, 46).
    faces = (("play", 10, 20, 39, 50), ("stop", 43, 24, 65, 47), ("mute", 140, 24, 161, 46))
    for bmp_id, ring, face in ((158, (60, 110, 180), (230, 240, 255)),
                               (157, (40, 130, 230), (255, 255, 255)),
                               (156, (30, 70, 140), (180, 205, 240)),
                               (155, (150, 150, 150), (225, 225, 225)),
                               (154, (0, 0, 0), (0, 0, 0))):
        sheet = canvas(279, 59)
        for glyph, x0, y0, x1, y1 in faces:
            cx, cy, r = (x0 + x1) / 2.0, (y0 + y1) / 2.0, min(x1 - x0, y1 - y0) / 2.0
            disc(sheet, cx, cy, r, ring)
            if bmp_id == 154:
                continue
            disc(sheet, cx, cy, r - 2, face)
            ix, iy = int(cx), int(cy)
            # The play and mute buttons are check buttons drawn pressed while checked: there
            # the play face shows the pause bars and the mute face a crossed-out speaker.
            checked = bmp_id == 156
            if glyph == "play" and checked:
                rect(sheet, ix - 4, iy - 5, ix - 1, iy + 6, ring)
                rect(sheet, ix + 2, iy - 5, ix + 5, iy + 6, ring)
            elif glyph == "play":
                for y in range(iy - 5, iy + 6):
                    rect(sheet, ix - 3, y, ix - 3 + (6 - abs(y - iy)), y + 1, ring)
            elif glyph == "stop":
                rect(sheet, ix - 4, iy - 4, ix + 4, iy + 4, ring)
            else:
                rect(sheet, ix - 5, iy - 2, ix - 2, iy + 3, ring)
                for y in range(iy - 5, iy + 6):
                    rect(sheet, ix - 2, y, ix + 4 - abs(y - iy), y + 1, ring)
                if checked:
                    for d in range(-5, 6):
                        rect(sheet, ix + d, iy + d, ix + d + 1, iy + d + 1, (200, 30, 30))
                        rect(sheet, ix + d, iy - d, ix + d + 1, iy - d + 1, (200, 30, 30))
        write_bmp("%d.bmp" % bmp_id, sheet)
    # The panel that holds them: left cap 151, tiled middle 153, right cap 152, 59 high.
    for bmp_id, w, edge in ((151, 12, "left"), (153, 4, None), (152, 12, "right")):
        piece = canvas(w, 59)
        vgradient(piece, 0, 2, w, 57, (245, 249, 255), (190, 210, 240))
        rect(piece, 0, 2, w, 3, (100, 130, 180))
        rect(piece, 0, 56, w, 57, (100, 130, 180))
        if edge == "left":
            rect(piece, 0, 2, 1, 57, (100, 130, 180))
        if edge == "right":
            rect(piece, w - 1, 2, w, 57, (100, 130, 180))
        write_bmp("%d.bmp" % bmp_id, piece)
    # Shown by the banner in place of a Flash movie, which is never played: a film frame.
    placeholder = [[(191, 219, 255)] * 96 for _ in range(54)]
    rect(placeholder, 8, 6, 88, 48, (60, 110, 180))
    for x in range(12, 86, 8):
        rect(placeholder, x, 9, x + 4, 13, (191, 219, 255))
        rect(placeholder, x, 41, x + 4, 45, (191, 219, 255))
    rect(placeholder, 14, 16, 82, 38, (230, 240, 255))
    for y in range(20, 35):
        rect(placeholder, 43, y, 43 + (7 - abs(y - 27)) + 1, y + 1, (60, 110, 180))
    write_png("banner-placeholder.png", placeholder)
    # The reading window's ribbon: the application button (119, 45 x 45) and the command pictures,
    # large (120, 32 x 32) and small (121, 16 x 16).
    write_png("119.png", emblem(45).rows())
    write_png("120.png", ribbon_strip(32))
    write_png("121.png", ribbon_strip(16))
    # The tray icon while nothing is flashing (110, 16 x 16).
    write_png("110.png", emblem(16).rows())
    # The about box's pattern (233, 16 x 16, repeated over the box).
    write_bmp("233.bmp", about_pattern_233())
    # The log-on dialog's title banner (227) and what the viewer shows for a voice message.
    write_png("227.png", logon_banner_227().rows())
    write_png("voice-message.png", voice_message().rows())
    # The toolbars' button pictures (resources/bitmaps/toolbar/<toolbar id>.png).
    os.makedirs(os.path.join(OUT, "toolbar"), exist_ok=True)
    for toolbar, buttons in TOOLBARS.items():
        write_png(os.path.join("toolbar", "%d.png" % toolbar), toolbar_strip(buttons))
    # The image editor's ribbon strips (resources/bitmaps/imageeditor/<id>.png).
    os.makedirs(os.path.join(OUT, "imageeditor"), exist_ok=True)
    for name, pictures, places, n in ((110, EDITOR_HOME, 17, 16), (111, EDITOR_HOME, 17, 32),
                                      (231, EDITOR_DRAW, 20, 16), (233, EDITOR_DRAW, 20, 32)):
        write_png(os.path.join("imageeditor", "%d.png" % name), editor_strip(pictures, places, n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
