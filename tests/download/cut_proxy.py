#!/usr/bin/env python3
"""A test proxy on 127.0.0.1 in front of a local HTTP server.

It passes each connection through to the server, counts the bytes of the
answers it passes, and can cut the answer of a connection after a number of
bytes, or pass it slowly. It prints its port on the first line of standard
output, writes the count of answer bytes passed to --count whenever a connection
ends and when it stops, and stops by itself after --lifetime seconds, or on
SIGTERM.

  cut_proxy.py --upstream PORT [--cut N,N,...] [--rate R,R,...]
               [--count FILE] [--lifetime SECONDS]

--cut gives, for the first, second, ... connection, how many answer bytes pass
before the proxy hangs up, --rate how many bytes a second it passes; '-' (or a
connection past the list) passes the whole answer at full speed, and a list
ending in '*' gives its last value to every later connection.
"""
import argparse
import os
import select
import signal
import socket
import sys
import threading
import time

BLOCK = 1 << 20


class PerConnection:
    """'N,-,N' as N, None, N for the first three connections, None after; 'N,*' as N for all."""

    def __init__(self, text, kind):
        words = text.split(",") if text else []
        self.repeat = bool(words) and words[-1] == "*"
        if self.repeat:
            words.pop()
        self.values = [None if w in ("-", "") else kind(w) for w in words]

    def __getitem__(self, index):
        if index < len(self.values):
            return self.values[index]
        return self.values[-1] if self.repeat and self.values else None


class Proxy:
    def __init__(self, args):
        self.upstream = args.upstream
        self.cuts = PerConnection(args.cut, int)
        self.rates = PerConnection(args.rate, float)
        self.count_file = args.count
        self.deadline = time.monotonic() + args.lifetime
        self.lock = threading.Lock()
        self.passed = 0
        self.connections = 0
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.listener.settimeout(0.2)

    def running(self):
        return time.monotonic() < self.deadline

    def add(self, n):
        with self.lock:
            self.passed += n

    def write_count(self):
        if not self.count_file:
            return
        with self.lock:
            temp = self.count_file + ".tmp"
            with open(temp, "w") as f:
                f.write("%d\n" % self.passed)
            os.replace(temp, self.count_file)

    def serve(self):
        print(self.listener.getsockname()[1], flush=True)
        while self.running():
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            with self.lock:
                index = self.connections
                self.connections += 1
            cut, rate = self.cuts[index], self.rates[index]
            threading.Thread(target=self.pump, args=(client, cut, rate), daemon=True).start()
        self.write_count()

    def pump(self, client, cut, rate):
        try:
            server = socket.create_connection(("127.0.0.1", self.upstream), timeout=5)
        except OSError:
            client.close()
            return
        sent = 0
        started = time.monotonic()
        try:
            while self.running():
                ready, _, _ = select.select([client, server], [], [], 0.2)
                if client in ready:
                    data = client.recv(BLOCK)
                    if not data:
                        break
                    server.sendall(data)
                if server in ready:
                    want = BLOCK if cut is None else min(BLOCK, cut - sent)
                    if rate:
                        want = min(want, max(1, int(rate / 20)))  # small steps, so the pace is even
                    data = server.recv(want) if want > 0 else b""
                    if not data:
                        break
                    client.sendall(data)
                    sent += len(data)
                    self.add(len(data))
                    if cut is not None and sent >= cut:
                        break
                    if rate:
                        ahead = sent / rate - (time.monotonic() - started)
                        if ahead > 0:
                            time.sleep(min(ahead, 1.0))
        except OSError:
            pass
        finally:
            server.close()
            client.close()
            self.write_count()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--upstream", type=int, required=True)
    parser.add_argument("--cut", default="")
    parser.add_argument("--rate", default="")
    parser.add_argument("--count", default="")
    parser.add_argument("--lifetime", type=float, default=300)
    proxy = Proxy(parser.parse_args())
    signal.signal(signal.SIGTERM, lambda *_: setattr(proxy, "deadline", 0))
    proxy.serve()


if __name__ == "__main__":
    sys.exit(main())
