#!/usr/bin/python3
"""A scripted FTP server for what real servers will not do on demand, and an
HTTP proxy that fetches ftp URLs (as a caching proxy would) from a real FTP
server.

ftpscripted.py RUNDIR FTP_PORT GATEWAY_PORT

The FTP server's behaviour depends on the user name given with USER:
  norest    REST is refused (502)
  nosize    SIZE and MDTM are refused (550)
  nomdtm    MDTM with a time is refused (502)
  cut       RETR sends 300 bytes of /data.bin, then 426
  bounce    PASV names 127.0.0.2 (where nothing listens) instead of 127.0.0.1
  slow      RETR sends 10 bytes every 20 ms (until the client closes)
  foreign   in active mode, a connection from 127.0.0.2 reaches the PORT
            address first and sends "FOREIGN" bytes; then the real one
  foreignonly  only that connection from 127.0.0.2, then 425
  slowreply answers PASS after 8 s and ends a transfer (226) after 6 s, as a
            busy server with virtual users does
Any other user behaves normally. Files: /data.bin (1,000 bytes), /text.txt;
uploads are kept in memory for the server's life. Every command a session
receives is appended to RUNDIR/commands-USER.log.

The gateway answers "GET ftp://host:port/path HTTP/1.x" by fetching the file
with ftplib (anonymous, passive, binary) and returning it with a
Content-Length, or 502 when the fetch fails. It writes the request line and
Host header it got to RUNDIR/gateway.log.
"""
import ftplib
import io
import os
import re
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

RUNDIR = sys.argv[1]
FILES = {
    "/data.bin": bytes((i * 7 + 3) & 255 for i in range(1000)),
    "/text.txt": b"one\ntwo\r\nthree\n",
}
lock = threading.Lock()


def log(user, line):
    with lock, open(os.path.join(RUNDIR, "commands-%s.log" % user), "a") as f:
        f.write(line + "\n")


class FtpSession(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write((text + "\r\n").encode("latin-1"))
        self.wfile.flush()

    def handle(self):
        self.user = "anonymous"
        self.passive = None
        self.port_target = None
        self.rest = 0
        self.reply("220 scripted FTP server")
        while True:
            raw = self.rfile.readline(4096)
            if not raw:
                return
            line = raw.decode("latin-1").rstrip("\r\n")
            verb, _, arg = line.partition(" ")
            verb = verb.upper()
            if verb == "USER":
                self.user = re.sub(r"[^A-Za-z0-9]", "_", arg) or "anonymous"
            log(self.user, line)
            handler = getattr(self, "do_" + verb, None)
            if handler is None:
                self.reply("502 Command not implemented.")
            elif handler(arg) is False:
                return

    def do_USER(self, arg):
        self.reply("331 Please specify the password.")

    def do_PASS(self, arg):
        if self.user == "slowreply":
            time.sleep(8)
        self.reply("230 Login successful.")

    def do_QUIT(self, arg):
        self.reply("221 Goodbye.")
        return False

    def do_TYPE(self, arg):
        self.reply("200 Type set.")

    def do_SIZE(self, arg):
        if self.user == "nosize" or arg not in FILES:
            self.reply("550 Could not get file size.")
        else:
            self.reply("213 %d" % len(FILES[arg]))

    def do_MDTM(self, arg):
        m = re.match(r"(\d{14}) (.*)", arg)
        if m:
            if self.user == "nomdtm":
                self.reply("502 Command not implemented.")
            else:
                self.reply("213 File modification time set.")
        elif self.user == "nosize" or arg not in FILES:
            self.reply("550 Could not get file modification time.")
        else:
            self.reply("213 20240301120003")

    def do_REST(self, arg):
        if self.user == "norest":
            self.reply("502 Command not implemented.")
            return
        self.rest = int(arg) if arg.isdigit() else 0
        self.reply("350 Restart position accepted (%d)." % self.rest)

    def do_PASV(self, arg):
        if self.passive:
            self.passive.close()
        self.passive = socket.socket()
        self.passive.bind(("127.0.0.1", 0))
        self.passive.listen(1)
        self.passive.settimeout(10)
        port = self.passive.getsockname()[1]
        host = "127,0,0,2" if self.user == "bounce" else "127,0,0,1"
        self.reply("227 Entering Passive Mode (%s,%d,%d)." % (host, port >> 8, port & 255))

    def do_PORT(self, arg):
        n = [int(x) for x in arg.split(",")]
        self.port_target = ("%d.%d.%d.%d" % tuple(n[:4]), n[4] * 256 + n[5])
        self.passive = None
        self.reply("200 PORT command successful.")

    def data_connection(self):
        if self.passive:
            conn, _ = self.passive.accept()
            self.passive.close()
            self.passive = None
            return conn
        if self.port_target:
            if self.user.startswith("foreign"):
                # Someone else finds the port first, from another address.
                try:
                    other = socket.create_connection(self.port_target, timeout=10,
                                                     source_address=("127.0.0.2", 0))
                    other.sendall(b"FOREIGN " * 64)
                    other.close()
                except OSError:
                    pass
                if self.user == "foreignonly":
                    return None
            return socket.create_connection(self.port_target, timeout=10)
        return None

    def do_RETR(self, arg):
        if arg not in FILES:
            self.reply("550 Failed to open file.")
            return
        body = FILES[arg][self.rest:]
        self.rest = 0
        self.reply("150 Opening BINARY mode data connection.")
        conn = self.data_connection()
        if conn is None:
            self.reply("425 Use PORT or PASV first.")
            return
        with conn:
            if self.user == "cut":
                conn.sendall(body[:300])
                conn.shutdown(socket.SHUT_RDWR)
                self.reply("426 Failure writing network stream.")
                return
            if self.user == "slow":
                try:
                    for at in range(0, len(body), 10):
                        conn.sendall(body[at:at + 10])
                        time.sleep(0.02)
                except OSError:
                    self.reply("426 Connection closed; transfer aborted.")
                    return
            else:
                conn.sendall(body)
        if self.user == "slowreply":
            time.sleep(6)
        self.reply("226 Transfer complete.")

    def do_STOR(self, arg):
        self.reply("150 Ok to send data.")
        conn = self.data_connection()
        if conn is None:
            self.reply("425 Use PORT or PASV first.")
            return
        data = io.BytesIO()
        with conn:
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data.write(chunk)
        FILES[arg] = data.getvalue()
        self.reply("226 Transfer complete.")


class Gateway(socketserver.StreamRequestHandler):
    def handle(self):
        request = self.rfile.readline(8192).decode("latin-1").rstrip("\r\n")
        host = ""
        while True:
            line = self.rfile.readline(8192).decode("latin-1").rstrip("\r\n")
            if not line:
                break
            name, _, value = line.partition(":")
            if name.strip().lower() == "host":
                host = value.strip()
        with lock, open(os.path.join(RUNDIR, "gateway.log"), "a") as f:
            f.write("%s\nHost: %s\n" % (request, host))
        parts = request.split(" ")
        url = urllib.parse.urlsplit(parts[1]) if len(parts) == 3 else None
        body = None
        if url and url.scheme == "ftp":
            try:
                ftp = ftplib.FTP()
                ftp.connect(url.hostname, url.port or 21, timeout=10)
                ftp.login()
                out = io.BytesIO()
                ftp.retrbinary("RETR " + urllib.parse.unquote(url.path), out.write)
                ftp.quit()
                body = out.getvalue()
            except (OSError, ftplib.Error):
                body = None
        if body is None:
            self.wfile.write(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                             b"Connection: close\r\n\r\n")
        else:
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n"
                             b"Connection: close\r\n\r\n" % len(body) + body)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ftp = Server(("127.0.0.1", int(sys.argv[2])), FtpSession)
    gateway = Server(("127.0.0.1", int(sys.argv[3])), Gateway)
    threading.Thread(target=gateway.serve_forever, daemon=True).start()
    ftp.serve_forever()


if __name__ == "__main__":
    main()
