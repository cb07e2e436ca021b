#!/usr/bin/env python3
"""Checks the gallery's PNG reader on pictures written here with every row filter."""

import random
import struct
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import gallery  # noqa: E402


def write_png(path, width, height, channels, pixels, filters):
    """An 8-bit PNG file whose row y uses filter filters[y % len(filters)]."""
    colour = {1: 0, 3: 2, 4: 6}[channels]
    stride = width * channels
    raw, previous = bytearray(), bytes(stride)
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        kind = filters[y % len(filters)]
        out = bytearray()
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            predictor = [0, left, up, (left + up) // 2, gallery.paeth(left, up, corner)][kind]
            out.append((row[i] - predictor) & 255)
        raw += bytes([kind]) + out
        previous = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
                           + chunk(b"IEND", b""))


class ReadPng(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = Path(self.folder.name)
        self.random = random.Random(7)

    def tearDown(self):
        self.folder.cleanup()

    def picture(self, name, channels, filters, width=9, height=7):
        pixels = bytes(self.random.randrange(256) for _ in range(width * height * channels))
        write_png(self.path / name, width, height, channels, pixels, filters)
        return pixels

    def test_every_filter_and_colour_type_reads_back(self):
        for channels in (1, 3, 4):
            for filters in ([0], [1], [2], [3], [4], [0, 1, 2, 3, 4]):
                with self.subTest(channels=channels, filters=filters):
                    pixels = self.picture("p.png", channels, filters)
                    width, height, rgba = gallery.png_pixels(self.path / "p.png")
                    self.assertEqual((width, height), (9, 7))
                    self.assertEqual(rgba, gallery.to_rgba(pixels, channels))

    def test_the_same_pixels_under_other_filters_are_the_same_picture(self):
        pixels = bytes(self.random.randrange(256) for _ in range(9 * 7 * 3))
        write_png(self.path / "a.png", 9, 7, 3, pixels, [0])
        write_png(self.path / "b.png", 9, 7, 3, pixels, [4, 1])
        self.assertNotEqual((self.path / "a.png").read_bytes(), (self.path / "b.png").read_bytes())
        self.assertTrue(gallery.same_picture(self.path / "a.png", self.path / "b.png"))
        changed = bytearray(pixels)
        changed[100] ^= 1
        write_png(self.path / "c.png", 9, 7, 3, bytes(changed), [0])
        self.assertFalse(gallery.same_picture(self.path / "a.png", self.path / "c.png"))

    def test_empty_means_one_colour_everywhere(self):
        write_png(self.path / "flat.png", 5, 4, 3, bytes([0, 0, 64]) * 20, [1, 2])
        self.assertTrue(gallery.empty_picture(self.path / "flat.png"))
        dot = bytearray([0, 0, 64]) * 20
        dot[-1] = 65
        write_png(self.path / "dot.png", 5, 4, 3, bytes(dot), [1, 2])
        self.assertFalse(gallery.empty_picture(self.path / "dot.png"))

    def test_other_files_are_refused(self):
        (self.path / "not.png").write_bytes(b"GIF89a")
        with self.assertRaises(ValueError):
            gallery.png_pixels(self.path / "not.png")


if __name__ == "__main__":
    unittest.main()
