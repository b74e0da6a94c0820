"""Rectangles and pictures of the screen."""

import struct
import zlib


class Geometry:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __eq__(self, other):
        return (self.x, self.y, self.width, self.height) == \
               (other.x, other.y, other.width, other.height)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"


class Image:
    """An RGB picture: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, rows):
        self.width, self.height, self._rows = width, height, rows

    @classmethod
    def from_xwd(cls, data):
        # The XWD header: 25 big-endian 32-bit fields, the window name, then
        # the colour map entries (12 bytes each) and the pixels.
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format, depth, width, height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks, colours = fields[14:17], fields[19]
        # 24 bits a pixel where the capture spans windows of another visual
        # (xwd -root over a box with an alpha channel).
        if pixmap_format != 2 or bits_per_pixel not in (24, 32) or depth != 24 or \
                masks != (0xFF0000, 0x00FF00, 0x0000FF):
            raise ValueError("expected a 24-bit TrueColor capture in 24- or 32-bit pixels")
        pixels = data[header_size + 12 * colours:]
        step = bits_per_pixel // 8
        order, endian = ("<", "little") if byte_order == 0 else (">", "big")
        rows = []
        for y in range(height):
            if step == 4:
                values = struct.unpack_from(f"{order}{width}I", pixels, y * bytes_per_line)
            else:
                line = pixels[y * bytes_per_line:y * bytes_per_line + 3 * width]
                values = [int.from_bytes(line[i:i + 3], endian) for i in range(0, 3 * width, 3)]
            rows.append([((p >> 16) & 255, (p >> 8) & 255, p & 255) for p in values])
        return cls(width, height, rows)

    def crop(self, geometry):
        """The part of the picture at `geometry` (a Geometry)."""
        g = geometry
        return Image(g.width, g.height,
                     [row[g.x:g.x + g.width] for row in self._rows[g.y:g.y + g.height]])

    def __eq__(self, other):
        return isinstance(other, Image) and self._rows == other._rows

    def pixel(self, x, y):
        return self._rows[y][x]

    def lightness(self, x, y):
        r, g, b = self._rows[y][x]
        return (r + g + b) / 3

    def write_png(self, path):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self._rows)

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height,
                                                 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))
