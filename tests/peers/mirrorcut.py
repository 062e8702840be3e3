#!/usr/bin/python3
"""An HTTP mirror that cuts downloads short, for resuming.

mirrorcut.py PORT FOLDER LOG

Serves the files of FOLDER and of its subfolders, one request per
connection. A file larger than 100,000 bytes (a packed ".lzma" file: 1,000)
asked for without a Range gets its full Content-Length but only half its
bytes, then the connection closes; "Range: bytes=N-" gets the rest as 206. Every request's target and Range go to LOG, one line each ("GET /name bytes=N-").

A first path segment names a fault for the files beneath it:
  /ignorerange/...   a Range is ignored: the whole file as 200
  /flipbyte/...      a large file comes whole, not cut, one byte changed
  /flipresumed/...   the 206 rest of a cut file has one byte changed
"""
import os
import socketserver
import sys
import threading
import urllib.parse

CUT_ABOVE = 100000
CUT_PACKED_ABOVE = 1000
folder = os.path.abspath(sys.argv[2])
log_path = sys.argv[3]
log_lock = threading.Lock()


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            return None
        data += chunk
        if len(data) > 65536:
            return None
    return data.split(b"\r\n\r\n", 1)[0].decode("latin-1")


def header(head, name):
    for line in head.split("\r\n")[1:]:
        key, _, value = line.partition(":")
        if key.strip().lower() == name.lower():
            return value.strip()
    return ""


def flipped(data):
    middle = len(data) // 2
    return data[:middle] + bytes([data[middle] ^ 0x40]) + data[middle + 1:]


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        head = read_head(sock)
        if head is None:
            return
        parts = head.split(" ")
        target = urllib.parse.unquote(parts[1]) if len(parts) > 1 else ""
        ranged = header(head, "Range")
        with log_lock, open(log_path, "a") as log:
            log.write("%s %s %s\n" % (parts[0], target, ranged))
        name = target.lstrip("/")
        fault = ""
        for mode in ("ignorerange", "flipbyte", "flipresumed"):
            if name.startswith(mode + "/"):
                fault, name = mode, name[len(mode) + 1:]
        path = os.path.join(folder, name)
        pieces = name.split("/")
        if len(pieces) > 2 or "\\" in name or any(p.startswith(".") or not p for p in pieces) \
                or not os.path.isfile(path):
            body = b"no such file"
            sock.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: %d\r\n"
                         b"Connection: close\r\n\r\n%s" % (len(body), body))
            return
        with open(path, "rb") as f:
            data = f.read()
        total = len(data)
        if ranged.startswith("bytes=") and ranged.endswith("-") and fault != "ignorerange":
            start = int(ranged[6:-1])
            rest = data[start:]
            if fault == "flipresumed" and rest:
                rest = flipped(rest)
            sock.sendall(b"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes %d-%d/%d\r\n"
                         b"Content-Length: %d\r\nConnection: close\r\n\r\n"
                         % (start, total - 1, total, total - start) + rest)
            return
        head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % total
        large = total > (CUT_PACKED_ABOVE if name.endswith(".lzma") else CUT_ABOVE)
        if large and fault == "flipbyte":
            sock.sendall(head + flipped(data))
        elif large and not ranged:
            sock.sendall(head + data[:total // 2])
        else:
            sock.sendall(head + data)


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


if __name__ == "__main__":
    Server(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
