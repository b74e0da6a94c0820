"""Rectangles and pictures of the screen, on Pillow (python3-pil)."""

from PIL import ImageChops, ImageGrab


class Geometry:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __eq__(self, other):
        if not isinstance(other, Geometry):
            return NotImplemented  # None, where a window was looked for and none found
        return (self.x, self.y, self.width, self.height) == \
               (other.x, other.y, other.width, other.height)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"

    def box(self):
        """(left, top, right, bottom), as Pillow takes a rectangle."""
        return self.x, self.y, self.x + self.width, self.y + self.height


class Image:
    """An RGB picture: pixel(x, y) -> (r, g, b)."""

    def __init__(self, picture):
        self.picture = picture.convert("RGB")
        self.width, self.height = self.picture.size
        self._pixels = self.picture.load()

    @classmethod
    def grab(cls, display, geometry=None):
        """The screen of the X server `display` (":N"), or its part at
        `geometry`: what the screen shows there, whichever window draws it."""
        return cls(ImageGrab.grab(bbox=geometry and geometry.box(), xdisplay=display))

    def crop(self, geometry):
        """The part of the picture at `geometry` (a Geometry)."""
        return Image(self.picture.crop(geometry.box()))

    def __eq__(self, other):
        return isinstance(other, Image) and self.picture.size == other.picture.size and \
            ImageChops.difference(self.picture, other.picture).getbbox() is None

    def pixel(self, x, y):
        return self._pixels[x, y]

    def lightness(self, x, y):
        r, g, b = self._pixels[x, y]
        return (r + g + b) / 3

    def write_png(self, path):
        self.picture.save(path, "PNG")
