#!/usr/bin/python3
"""A scripted server for what real servers will not do on demand.

scripted.py HTTP_PORT SOCKS_BAD_VERSION_PORT SOCKS5_DOMAIN_REPLY_PORT SOCKS5_FORCED_AUTH_PORT

HTTP paths (one request per connection unless noted):
  /chunked            a valid chunked body "hello world" (with a chunk extension)
  /chunk-huge, /chunk-neg, /chunk-nothex, /chunk-cut   broken chunked bodies
  /cut                1,000 bytes announced, 300 sent, then closed; with
                      "Range: bytes=N-" the rest as 206 of 1,000
  /changed            1,200 bytes; with a Range, 206 of a total of 1,200
  /stale              Keep-Alive granted, then the connection is closed; the
                      body names the connection's number ("conn-N")
  /floodsecond        HTTP/1.1 with a length (a kept connection); the next
                      request on that connection gets a head without end
  /longheader?n=N     a header line of N characters
  /headflood          header lines without end (past any sane head size)
  /digest             401 with a Digest challenge only
  /basic              401 with a Basic challenge unless zolk:secret is sent
  /stall              head and 10 of 100 bytes, then silence
  /stallhead          half a status line, then silence
  /nohttp             a reply that is not HTTP
  /nodigits           a status line without a status code
  /cl-larger          Content-Length 100, 10 bytes, closed
  /cl-smaller         Content-Length 5, 11 bytes
  /cl-huge            Content-Length of 5 GB
  /echo               the request head as the body
  /patience/NAME/STATUS/VALUE/...   STATUS (503, 429) with "Retry-After: VALUE"
                      for any file below; VALUE "none" sends no Retry-After,
                      "date+N" an HTTP-date N seconds ahead. Requests are
                      counted per NAME.
  /patience-count/NAME  the number of requests NAME has had, as the body
SOCKS ports: a reply with a wrong version (SOCKS4 and SOCKS5); a SOCKS5 reply
with a domain-name bound address; a SOCKS5 proxy that insists on user/password
authentication, checks for two empty fields, and then answers HTTP itself.
"""
import socket
import socketserver
import sys
import threading
import time
import urllib.parse
from email.utils import formatdate

STALL_SECONDS = 60
connections = 0
lock = threading.Lock()
patience_counts = {}


def pattern(start, end):
    return bytes((i * 7 + 3) & 255 for i in range(start, end))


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


def stall(sock):
    # Silence until the client gives up (closes) or the limit passes.
    sock.settimeout(STALL_SECONDS)
    try:
        sock.recv(1)
    except OSError:
        pass


def flood_head(send):
    # A status line, then header lines without end, until the client goes.
    send(b"HTTP/1.1 200 OK\r\n")
    try:
        for i in range(100000):
            send(b"X-Flood-%d: %s\r\n" % (i, b"f" * 100))
    except OSError:
        pass


def http_reply(status, headers, body):
    lines = ["HTTP/1.1 " + status] + headers + ["Content-Length: %d" % len(body), "", ""]
    return "\r\n".join(lines).encode("latin-1") + body


class HttpHandler(socketserver.BaseRequestHandler):
    def handle(self):
        global connections
        with lock:
            connections += 1
            number = connections
        sock = self.request
        head = read_head(sock)
        if head is None:
            return
        target = head.split(" ")[1] if " " in head else ""
        # The client encodes "=" in queries as "%3D".
        path, _, query = urllib.parse.unquote(target).partition("?")
        send = sock.sendall
        if path == "/chunked":
            send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                 b"5\r\nhello\r\n6;name=value\r\n world\r\n0\r\n\r\n")
        elif path.startswith("/chunk-"):
            bodies = {"/chunk-huge": b"FFFFFFFFFF\r\nabc\r\n0\r\n\r\n",
                      "/chunk-neg": b"-5\r\nabc\r\n0\r\n\r\n",
                      "/chunk-nothex": b"zz\r\nabc\r\n0\r\n\r\n",
                      "/chunk-cut": b"10\r\nhello"}
            send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                 + bodies.get(path, b"0\r\n\r\n"))
        elif path in ("/cut", "/changed"):
            total = 1000 if path == "/cut" else 1200
            ranged = header(head, "Range")
            if ranged.startswith("bytes=") and ranged.endswith("-"):
                start = int(ranged[6:-1])
                body = pattern(start, total)
                send(http_reply("206 Partial Content",
                                ["Content-Range: bytes %d-%d/%d" % (start, total - 1, total),
                                 "Connection: close"], body))
            elif path == "/cut":
                send(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"
                     + pattern(0, 300))
            else:
                send(http_reply("200 OK", ["Connection: close"], pattern(0, total)))
        elif path == "/stale":
            send(http_reply("200 OK", ["Connection: Keep-Alive"], b"conn-%d" % number))
            time.sleep(0.05)
        elif path == "/floodsecond":
            send(http_reply("200 OK", [], b"conn-%d" % number))
            if read_head(sock) is not None:
                flood_head(send)
        elif path.startswith("/interim/"):
            # Interim answers, then the final one; the connection stays for
            # the next request, which gets "next".
            for status in path.split("/")[2].split(","):
                send(("HTTP/1.1 %s Interim\r\nLink: </x>; rel=preload\r\n\r\n" % status).encode())
            send(http_reply("200 OK", [], b"final"))
            while read_head(sock) is not None:
                send(http_reply("200 OK", [], b"next"))
        elif path == "/longheader":
            n = int(query.partition("=")[2] or "8192")
            line = ("X-Long: " + "a" * n)[:n]
            send(("HTTP/1.1 200 OK\r\n" + line + "\r\nContent-Length: 2\r\n\r\nok").encode())
        elif path == "/headflood":
            flood_head(send)
        elif path == "/digest":
            send(http_reply("401 Unauthorized",
                            ['WWW-Authenticate: Digest realm="zolk", nonce="abc"'], b"denied"))
        elif path == "/basic":
            if header(head, "Authorization") == "Basic em9sazpzZWNyZXQ=":
                send(http_reply("200 OK", ["Connection: close"], b"welcome"))
            else:
                send(http_reply("401 Unauthorized",
                                ['WWW-Authenticate: Digest realm="zolk", nonce="abc"',
                                 'WWW-Authenticate: Basic realm="zolk"', "Connection: close"],
                                b"denied"))
        elif path == "/stall":
            send(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + pattern(0, 10))
            stall(sock)
        elif path == "/stallhead":
            send(b"HTTP/1.1 2")
            stall(sock)
        elif path == "/nohttp":
            send(b"ICY 200 OK\r\n\r\nstream")
        elif path == "/nodigits":
            send(b"HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok")
        elif path == "/cl-larger":
            send(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + pattern(0, 10))
        elif path == "/cl-smaller":
            send(b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world")
        elif path == "/cl-huge":
            send(b"HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\nabc")
        elif path == "/echo":
            send(http_reply("200 OK", ["Connection: close"], head.encode("latin-1")))
        elif path.startswith("/patience/") and path.count("/") >= 5:
            name, status, value = path.split("/")[2:5]
            with lock:
                patience_counts[name] = patience_counts.get(name, 0) + 1
            headers = ["Connection: close"]
            if value.startswith("date+"):
                headers.append("Retry-After: " +
                               formatdate(time.time() + int(value[5:]), usegmt=True))
            elif value != "none":
                headers.append("Retry-After: " + value)
            reason = "Too Many Requests" if status == "429" else "Service Unavailable"
            send(http_reply(status + " " + reason, headers, b"busy"))
        elif path.startswith("/patience-count/"):
            with lock:
                count = patience_counts.get(path.split("/")[2], 0)
            send(http_reply("200 OK", ["Connection: close"], b"%d" % count))
        else:
            send(http_reply("404 Not Found", ["Connection: close"], b"no such path"))


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise OSError("closed")
        data += chunk
    return data


class BadVersionHandler(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            first = recv_exact(self.request, 1)
            if first == b"\x04":
                self.request.recv(512)
                self.request.sendall(b"\x01\x5a\x00\x50\x7f\x00\x00\x01")
            else:
                count = recv_exact(self.request, 1)[0]
                recv_exact(self.request, count)
                self.request.sendall(b"\x04\x00")
        except OSError:
            pass


class DomainReplyHandler(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            recv_exact(self.request, 2)
            self.request.sendall(b"\x05\x00")
            self.request.recv(512)
            self.request.sendall(b"\x05\x00\x00\x03\x09localhost\x00\x50")
        except OSError:
            pass


class ForcedAuthHandler(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            sock = self.request
            version, count = recv_exact(sock, 2)
            recv_exact(sock, count)
            sock.sendall(b"\x05\x02")
            if recv_exact(sock, 3) != b"\x01\x00\x00":
                sock.sendall(b"\x01\x01")
                return
            sock.sendall(b"\x01\x00")
            request = recv_exact(sock, 4)
            if request[3] == 1:
                recv_exact(sock, 6)
            elif request[3] == 3:
                recv_exact(sock, recv_exact(sock, 1)[0] + 2)
            sock.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50")
            if read_head(sock) is not None:
                sock.sendall(http_reply("200 OK", ["Connection: close"], b"via-forced-auth"))
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ports = [int(p) for p in sys.argv[1:5]]
    handlers = [HttpHandler, BadVersionHandler, DomainReplyHandler, ForcedAuthHandler]
    servers = [Server(("127.0.0.1", port), handler) for port, handler in zip(ports, handlers)]
    for server in servers[1:]:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    servers[0].serve_forever()


if __name__ == "__main__":
    main()
