#!/usr/bin/env python3
"""Draws the busy indicator of the update check: a ring of dots whose bright head runs clockwise.

Writes an animated, endlessly looping GIF89a with the standard library alone, so the picture can be
rebuilt on any machine with Python 3. Usage: make-progress-gif.py OUTPUT.gif
"""
import math
import struct
import sys

SIZE = 24          # pixels, square
DOTS = 12          # dots on the ring, also the number of frames
RING = 8.5         # radius of the ring through the dot centres
DOT_HEAD = 2.1     # radius of the leading dot; the tail shrinks towards DOT_TAIL
DOT_TAIL = 1.3
DELAY = 8          # hundredths of a second per frame: one turn in about a second
SUBSAMPLES = 4     # per axis, for smooth edges

HEAD = (0x3D, 0x7C, 0xC9)     # the blue of the icons
TAIL = (0xC9, 0xD7, 0xEA)
# Edge pixels are mixed with a light window grey; fully uncovered pixels stay transparent.
BACKDROP = (0xEF, 0xEF, 0xEF)
TRANSPARENT = 0


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def frame_pixels(frame):
    """Colours of one frame, row by row; None where the pixel is transparent."""
    dots = []
    for i in range(DOTS):
        age = (frame - i) % DOTS               # 0 is the head, larger is further behind
        t = age / (DOTS - 1)
        angle = 2 * math.pi * i / DOTS - math.pi / 2
        centre = (SIZE / 2 + RING * math.cos(angle), SIZE / 2 + RING * math.sin(angle))
        dots.append((centre, DOT_HEAD + (DOT_TAIL - DOT_HEAD) * t, mix(HEAD, TAIL, t)))
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            colour, hits = None, 0
            for (cx, cy), r, c in dots:
                if abs(x + 0.5 - cx) > r + 1 or abs(y + 0.5 - cy) > r + 1:
                    continue
                for sy in range(SUBSAMPLES):
                    for sx in range(SUBSAMPLES):
                        px = x + (sx + 0.5) / SUBSAMPLES
                        py = y + (sy + 0.5) / SUBSAMPLES
                        if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                            hits += 1
                            colour = c
            coverage = hits / (SUBSAMPLES * SUBSAMPLES)
            pixels.append(None if coverage < 0.25 else mix(BACKDROP, colour, coverage))
    return pixels


def lzw_encode(indices, min_code_size):
    """GIF's variable-length LZW: codes packed least significant bit first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def fresh():
        return {}, end + 1, min_code_size + 1

    table, next_code, code_size = fresh()
    emit(clear, code_size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, code_size)
        if next_code < 4096:
            table[key] = next_code
            # The decoder widens its codes one entry later, when it adds this entry itself.
            if next_code >= (1 << code_size) and code_size < 12:
                code_size += 1
            next_code += 1
        else:
            emit(clear, code_size)
            table, next_code, code_size = fresh()
        prefix = k
    emit(prefix, code_size)
    emit(end, code_size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    chunks = bytearray()
    for i in range(0, len(data), 255):
        part = data[i:i + 255]
        chunks.append(len(part))
        chunks += part
    chunks.append(0)
    return bytes(chunks)


def build_gif():
    frames = [frame_pixels(f) for f in range(DOTS)]
    palette = [(0, 0, 0)]                      # index 0 is the transparent colour
    index_of = {}
    for pixels in frames:
        for p in pixels:
            if p is not None and p not in index_of:
                index_of[p] = len(palette)
                palette.append(p)
    if len(palette) > 256:
        raise SystemExit("too many colours for one GIF palette: %d" % len(palette))
    palette += [(0, 0, 0)] * (256 - len(palette))

    gif = bytearray(b"GIF89a")
    # Logical screen: global colour table of 256 entries, 8 bits per primary, background = transparent.
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, TRANSPARENT, 0)
    for rgb in palette:
        gif += bytes(rgb)
    # Loop for ever.
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"
    for pixels in frames:
        # Graphic control: dispose to background (clear) before the next frame, transparency on.
        gif += b"\x21\xF9\x04" + struct.pack("<BHB", (2 << 2) | 1, DELAY, TRANSPARENT) + b"\x00"
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        indices = [TRANSPARENT if p is None else index_of[p] for p in pixels]
        gif.append(8)
        gif += sub_blocks(lzw_encode(indices, 8))
    gif += b"\x3B"
    return bytes(gif)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-progress-gif.py OUTPUT.gif")
    data = build_gif()
    with open(sys.argv[1], "wb") as f:
        f.write(data)
    print("wrote %s: %d frames, %d bytes" % (sys.argv[1], DOTS, len(data)))


if __name__ == "__main__":
    main()
