#!/usr/bin/env python3
"""Draws the skin bitmaps of the control library into resources/bitmaps/.

The pictures are plain geometry, so they are kept as the program that draws them: run it again
after changing a shape or a colour and commit the files it writes. Magenta (255, 0, 255) is the
transparent key colour of every skin bitmap.
"""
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
    """The options sheet's page icons, 32 x 32 each: the general page's panel of sliders, then the
    fax page's fax machine."""
    img = canvas(64, 32)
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
    return img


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
    return 0


if __name__ == "__main__":
    sys.exit(main())
