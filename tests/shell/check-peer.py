#!/usr/bin/python3
"""The proxy of the internet check for the tray tests: check-peer.py PORT TIMES MODE READY

Accepts connections on 127.0.0.1:PORT and appends the time of each (seconds,
one a line) to the file TIMES; creates the file READY once it listens. When the file MODE holds "hang", a connection is
kept open without a reply (the check then runs until its time limit or a stop);
otherwise it is closed at once without a reply (the check fails). Runs until
killed.
"""

import socket
import sys
import time

port, times, mode, ready = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(8)
open(ready, "w").close()
held = []
while True:
    connection, _ = server.accept()
    with open(times, "a") as f:
        f.write("%.3f\n" % time.time())
    try:
        hang = open(mode).read().strip() == "hang"
    except OSError:
        hang = False
    if hang:
        held.append(connection)
    else:
        connection.close()
