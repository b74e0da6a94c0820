"""A picture of a monitor from a compositor's PipeWire screen-cast stream,
taken at will: GStreamer's pipewiresrc (gstreamer1.0-pipewire) joins the
stream's node for one frame and leaves again.

A stream sends a frame only when the compositor paints, but mutter paints
the whole monitor anew each time a consumer joins a monitor's stream (it
queues a redraw as it enables the stream), so the first frame after joining
shows the monitor as it is then, whatever changed or did not before. The
frame comes as raw pixels in shared memory (no GPU here), converted to RGB.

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
    socket is `socket_path` (not necessarily this process's own daemon)."""

    def __init__(self, socket_path, node):
        self.socket_path, self.node = socket_path, node

    def frame(self, timeout=DEFAULT_TIMEOUT):
        """A PIL picture (RGB) of the monitor painted after this call."""
        Gst = _gst()
        from PIL import Image as Picture
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as daemon:
            daemon.connect(self.socket_path)
            # always-copy: the frame is copied out and the buffer given back
            # at once, so the compositor never waits on this consumer.
            pipeline = Gst.parse_launch(
                f"pipewiresrc fd={daemon.fileno()} path={self.node} always-copy=true "
                "do-timestamp=false ! videoconvert ! video/x-raw,format=RGBx ! "
                "appsink name=frames sync=false max-buffers=1")
            try:
                pipeline.set_state(Gst.State.PLAYING)
                sample = pipeline.get_by_name("frames").emit("try-pull-sample",
                                                            int(timeout * Gst.SECOND))
                if sample is None:
                    # Without the witnesses' testimony: a session's witness
                    # shows the screen, and would ask for a frame in turn.
                    raise Timeout(f"timed out after {timeout:g} s waiting for a frame of "
                                  f"PipeWire node {self.node}{self._errors(pipeline, Gst)}")
                shape = sample.get_caps().get_structure(0)
                width, height = shape.get_value("width"), shape.get_value("height")
                buffer = sample.get_buffer()
                mapped, info = buffer.map(Gst.MapFlags.READ)
                if not mapped:
                    raise RuntimeError(f"the frame of PipeWire node {self.node} cannot be read")
                try:
                    # RGBx rows: 4 bytes a pixel, no padding at this width.
                    return Picture.frombuffer("RGBX", (width, height), bytes(info.data),
                                              "raw", "RGBX", 0, 1).convert("RGB")
                finally:
                    buffer.unmap(info)
            finally:
                pipeline.set_state(Gst.State.NULL)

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
