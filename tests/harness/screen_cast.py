"""A picture of a monitor from a compositor's PipeWire screen-cast stream,
taken at will: GStreamer's pipewiresrc (gstreamer1.0-pipewire) joins the
stream's node once and stays, keeping the newest frame.

A stream sends a frame only when the compositor paints. mutter paints the
whole monitor as a consumer joins, and then sends each change as it paints
it, so the newest frame is the monitor as last painted. A consumer that
joined anew for each picture went without any frame now and then (once in
some twenty GNOME 48 window tests), most likely as it joined just after
the last one had left, while the stream still counted as in use: no
repaint came, and a monitor that did not change sent nothing. The frames come as raw
pixels in shared memory (no GPU here), converted to RGB.

Only python3-gi's Gst (gir1.2-gstreamer-1.0), GStreamer's base plugins
(appsink, videoconvert), gstreamer1.0-pipewire and python3-pil.
"""

import socket

from harness.waiting import DEFAULT_TIMEOUT, Timeout

# The GStreamer elements a frame passes through, and their packages.
ELEMENTS = {"pipewiresrc": "gstreamer1.0-pipewire", "videoconvert": "gstreamer1.0-plugins-base",
            "appsink": "gstreamer1.0-plugins-base"}


def _gst():
    import gi
    gi.require_version("Gst", "1.0")
    from gi.repository import Gst
    if not Gst.is_initialized():
        Gst.init(None)
    return Gst


def missing_packages():
    """The Debian packages lacking for a frame, empty when none is."""
    try:
        Gst = _gst()
    except (ImportError, ValueError):
        return ["gir1.2-gstreamer-1.0"]
    return sorted({package for element, package in ELEMENTS.items()
                   if Gst.ElementFactory.find(element) is None})


class MonitorStream:
    """The frames of PipeWire node `node` on the PipeWire daemon whose
    socket is `socket_path` (not necessarily this process's own daemon),
    from the first picture asked for until close()."""

    def __init__(self, socket_path, node):
        self.socket_path, self.node = socket_path, node
        self._daemon = self._pipeline = self._newest = None

    def frame(self, timeout=DEFAULT_TIMEOUT):
        """A PIL picture (RGB) of the monitor as last painted."""
        Gst = _gst()
        from PIL import Image as Picture
        if self._pipeline is None:
            self._join(Gst)
        frames = self._pipeline.get_by_name("frames")
        # The queue keeps only the newest frame; the one before it is kept
        # here, for a monitor that has not changed since.
        sample = frames.emit("try-pull-sample", 0 if self._newest else int(timeout * Gst.SECOND))
        if sample is not None:
            self._newest = sample
        if self._newest is None:
            # Without the witnesses' testimony: a session's witness shows the
            # screen, and would ask for a frame in turn.
            raise Timeout(f"timed out after {timeout:g} s waiting for the first frame of "
                          f"PipeWire node {self.node}{self._errors(self._pipeline, Gst)}")
        shape = self._newest.get_caps().get_structure(0)
        width, height = shape.get_value("width"), shape.get_value("height")
        buffer = self._newest.get_buffer()
        mapped, info = buffer.map(Gst.MapFlags.READ)
        if not mapped:
            raise RuntimeError(f"the frame of PipeWire node {self.node} cannot be read")
        try:
            # RGBx rows: 4 bytes a pixel, no padding at this width.
            return Picture.frombuffer("RGBX", (width, height), bytes(info.data),
                                      "raw", "RGBX", 0, 1).convert("RGB")
        finally:
            buffer.unmap(info)

    def close(self):
        """Leaves the stream."""
        if self._pipeline is not None:
            self._pipeline.set_state(_gst().State.NULL)
            self._pipeline = self._newest = None
        if self._daemon is not None:
            self._daemon.close()
            self._daemon = None

    def _join(self, Gst):
        self._daemon = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._daemon.connect(self.socket_path)
        # always-copy: each frame is copied out and the buffer given back at
        # once, so the compositor never waits on this consumer; the newest
        # frame only is queued, the older ones dropped.
        self._pipeline = Gst.parse_launch(
            f"pipewiresrc fd={self._daemon.fileno()} path={self.node} always-copy=true "
            "do-timestamp=false ! videoconvert ! video/x-raw,format=RGBx ! "
            "appsink name=frames sync=false max-buffers=1 drop=true")
        self._pipeline.set_state(Gst.State.PLAYING)

    @staticmethod
    def _errors(pipeline, Gst):
        """What the pipeline said went wrong, if anything."""
        bus = pipeline.get_bus()
        said = []
        while True:
            message = bus.pop_filtered(Gst.MessageType.ERROR | Gst.MessageType.WARNING)
            if message is None:
                return "".join(f"\n  {text}" for text in said)
            error, debug = (message.parse_error() if message.type == Gst.MessageType.ERROR
                            else message.parse_warning())
            said.append(f"{error.message} ({debug})")
