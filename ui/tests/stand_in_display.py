#!/usr/bin/env python3
"""Stand-in display servers for no_desktop_session.sh. A stand-in accepts each
client and hangs up on it at once, reading what the client still writes, so
that the client meets the end of the stream rather than a broken pipe, which
would end it unheard.

  stand_in_display.py hold
      Holds an X display number of its own, so that no other program (the
      test running in another build beside it, say) can put a server there:
      binds the display's abstract socket and its TCP port 6000 + N on
      127.0.0.1 without listening, which a client finds refused, as if
      nothing were there. Says "N tcp" (or "N none" where 127.0.0.1 cannot be
      bound: no loopback); then, told "listen unix" or "listen tcp" on its
      input, stands in there and says "listening KIND".
  stand_in_display.py serve tcp PORT | serve unix PATH-OR-@NAME
      Stands in on that socket; says "listening" once it listens.
"""

import errno
import os
import socket
import sys
import threading


def serve(server):
    server.listen(8)
    while True:
        client = server.accept()[0]
        try:
            client.shutdown(socket.SHUT_WR)
            while client.recv(4096):
                pass
        except OSError:
            pass
        client.close()


def held_display():
    """(N, its abstract socket, its TCP socket or None), all bound."""
    for n in range(900, 6000):
        if os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        unix = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            unix.bind(f"\0/tmp/.X11-unix/X{n}")
        except OSError:
            unix.close()
            continue
        tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            tcp.bind(("127.0.0.1", 6000 + n))
        except OSError as error:
            tcp.close()
            tcp = None
            if error.errno != errno.EADDRNOTAVAIL:  # else no loopback; here, in use
                unix.close()
                continue
        return n, unix, tcp
    sys.exit("no X display number free from 900 to 5999")


def hold():
    n, unix, tcp = held_display()
    print(n, "tcp" if tcp else "none", flush=True)
    held = {"unix": unix, "tcp": tcp}
    for line in sys.stdin:
        kind = line.split()[1]
        threading.Thread(target=serve, args=(held[kind],), daemon=True).start()
        print("listening", kind, flush=True)


def serve_on(kind, where):
    if kind == "tcp":
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind(("127.0.0.1", int(where)))
    else:
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind("\0" + where[1:] if where.startswith("@") else where)
    server.listen(8)
    print("listening", flush=True)
    serve(server)


if __name__ == "__main__":
    if sys.argv[1:2] == ["hold"]:
        hold()
    else:
        serve_on(*sys.argv[2:4])
