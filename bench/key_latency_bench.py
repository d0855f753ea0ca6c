#!/usr/bin/env python3
"""What the resident relay adds to every key on a terminal that speaks the
kitty keyboard protocol. Nothing is asserted; the figures are printed.

  bench/key_latency_bench.py [path/to/TRAVLEX.EXE] [keys]

This script is the terminal. It answers the start-up questions (cursor
position; the protocol query, which it says it knows; the device
attributes), so that the relay runs the terminal with its key flags and
decodes, watches and re-encodes every key. The command interpreter under
the relay is an echo program (`stty raw -echo; exec tee FILE`): every key is
timed from the write of its press and release events to the return of its
echo. The same echo program straight on a plain pseudo-terminal, sent the
legacy byte, is the baseline. Two series: back to back (every process stays
awake: the work alone) and as typed (a short pause before every key, which
then finds every process asleep; the two terminals take turns, and the
difference of each pair is the relay's share for that key).

Bytes per key: what the terminal sent, what the program read (the echo
program keeps a copy), and what came back to the terminal, for lower-case
letters and for a text with capitals, digits and punctuation (Shift pressed
and let go around each shifted key, as the terminal reports it).
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

WARM_UP = 200
TYPING_PAUSE = 0.002  # seconds
US_SHIFTED = dict(zip('~!@#$%^&*()_+{}|:"<>?', "`1234567890-=[]\\;',./"))
LEFT_SHIFT = 57441
TEXT = 'Hello World 42: A-Z, (x+y)*3 = [7]; {"ok"} <a|b> ~!@#$%^&_?.'


class Terminal:
    """A program on a pseudo-terminal of 80x25; this object reads and writes
    the master side as a terminal would."""

    # Start-up questions and their answers, in the order they are asked.
    ANSWERS = {b"\x1b[6n": b"\x1b[1;1R", b"\x1b[?u": b"\x1b[?0u", b"\x1b[c": b"\x1b[?62c"}

    def __init__(self, argv, env, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.received = 0

    def read(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return b""
        try:
            data = os.read(self.fd, 1 << 16)
        except OSError:
            return b""
        self.received += len(data)
        return data

    def wait_for(self, needle, timeout=30.0):
        """Reads until `needle` shows, answering the start-up questions."""
        end = time.monotonic() + timeout
        seen = b""
        while time.monotonic() < end:
            data = self.read(0.05)
            seen += data
            for question in self._questions(data):
                os.write(self.fd, self.ANSWERS[question])
            if needle in seen:
                return
        raise SystemExit(f"no {needle!r} within {timeout} s; last output {seen[-300:]!r}")

    def _questions(self, data):
        found = []
        for question in self.ANSWERS:
            at = data.find(question)
            while at >= 0:
                found.append((at, question))
                at = data.find(question, at + 1)
        return [q for _, q in sorted(found)]

    def round_trip(self, keys, echo):
        """Nanoseconds from writing `keys` to reading `echo` back."""
        start = time.perf_counter_ns()
        os.write(self.fd, keys)
        got = b""
        while len(got) < len(echo):
            data = self.read(5.0)
            if not data:
                raise SystemExit(f"no echo of {keys!r}")
            got += data
        took = time.perf_counter_ns() - start
        if got != echo:
            raise SystemExit(f"{keys!r} came back as {got!r}, not {echo!r}")
        return took

    def close(self):
        os.close(self.fd)
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGKILL):
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                pass
            end = time.monotonic() + 2
            while time.monotonic() < end:
                if os.waitpid(self.pid, os.WNOHANG)[0]:
                    return
                time.sleep(0.01)


def kitty_events(ch):
    """The press and release events of typing `ch` with flags 1|2|8 on a US
    keyboard."""
    lower = ch.lower() if ch.isalpha() else US_SHIFTED.get(ch, ch)
    shifted = ch != lower
    code = ord(lower)
    if not shifted:
        return f"\x1b[{code}u\x1b[{code};1:3u".encode()
    return (f"\x1b[{LEFT_SHIFT}u\x1b[{code};2u\x1b[{code};2:3u\x1b[{LEFT_SHIFT};2:3u").encode()


def letters(n):
    return [chr(ord("a") + i % 26) for i in range(n)]


def echo_program(base, name):
    recv = os.path.join(base, name + ".received")
    script = os.path.join(base, name + ".sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nstty raw -echo\nprintf READY\nexec tee {recv}\n")
    os.chmod(script, 0o755)
    return script, recv


def installation(exe, base):
    zept = os.path.join(base, "C", "ZEPT")
    os.makedirs(zept)
    for name in ("TRAVLEX.EXE", "TRAVLEX.HLP"):
        shutil.copy(os.path.join(os.path.dirname(exe), name), zept)
    with open(os.path.join(zept, "TESTER.DAT"), "wb") as f:
        f.write(b"Pat Tester\r\n0\r\n")
    with open(os.path.join(zept, "PROGRAM.DAT"), "wb") as f:
        f.write(b"Widget\r\n")
    return zept


def back_to_back(plain, relay, chars):
    """Every key straight after the last one's echo, first all through the
    plain pseudo-terminal, then all through the relay: the processes stay
    awake, and the figures are the cost of the work alone."""
    plain_times = [plain.round_trip(ch.encode(), ch.encode()) for ch in chars][WARM_UP:]
    relay_times = [relay.round_trip(kitty_events(ch), ch.encode()) for ch in chars][WARM_UP:]
    return plain_times, relay_times, None


def as_typed(plain, relay, chars):
    """Every key after a pause (a typist's keys find every process asleep),
    through both in turn, so that a busy moment of the machine falls on both
    alike; each pair gives the difference for that key."""
    pairs = []
    for ch in chars:
        time.sleep(TYPING_PAUSE)
        p = plain.round_trip(ch.encode(), ch.encode())
        time.sleep(TYPING_PAUSE)
        pairs.append((p, relay.round_trip(kitty_events(ch), ch.encode())))
    pairs = pairs[WARM_UP:]
    return [p for p, _ in pairs], [r for _, r in pairs], [r - p for p, r in pairs]


def bytes_per_key(term, recv, keys_of, chars):
    """Sent by the terminal, read by the program, back at the terminal."""
    sent = b"".join(keys_of(ch) for ch in chars)
    read_before = os.path.getsize(recv)
    back_before = term.received
    for ch in chars:
        term.round_trip(keys_of(ch), ch.encode())
    n = len(chars)
    return len(sent) / n, (settled_size(recv) - read_before) / n, (term.received - back_before) / n


def settled_size(path):
    """The echo program writes its copy after the echo: the size once it
    has stopped growing."""
    size = os.path.getsize(path)
    end = time.monotonic() + 1.0
    while time.monotonic() < end:
        time.sleep(0.02)
        now = os.path.getsize(path)
        if now == size:
            break
        size = now
    return size


def p99(values):
    return statistics.quantiles(values, n=100)[98]


def run(exe, count):
    base = tempfile.mkdtemp(prefix="travlex-keybench-")
    plain = relay = None
    try:
        plain_echo, plain_recv = echo_program(base, "plain")
        relay_echo, relay_recv = echo_program(base, "relay")
        zept = installation(exe, base)
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "NO_COLOR", "COMSPEC")}
        env.update(TERM="xterm-kitty", XDG_RUNTIME_DIR=base)
        plain = Terminal([plain_echo], env, base)
        plain.wait_for(b"READY")
        relay = Terminal([os.path.join(zept, "TRAVLEX.EXE"), "/R"], dict(env, COMSPEC=relay_echo), zept)
        relay.wait_for(b"READY")
        series = [(name, how(plain, relay, letters(WARM_UP + count)))
                  for name, how in (("back to back", back_to_back), ("as typed", as_typed))]
        plain_bytes = [bytes_per_key(plain, plain_recv, lambda ch: ch.encode(), list(s))
                       for s in ("abcdefghij" * 20, TEXT)]
        relay_bytes = [bytes_per_key(relay, relay_recv, kitty_events, list(s)) for s in ("abcdefghij" * 20, TEXT)]
    finally:
        for term in (plain, relay):
            if term:
                term.close()
        shutil.rmtree(base, ignore_errors=True)

    us = 1000.0
    print(f"per-key round trip, {count} keys (after {WARM_UP} to warm up), microseconds")
    for name, (plain_times, relay_times, differences) in series:
        print(f"{name:24}{'median':>10}{'p99':>10}")
        for label, t in (("  plain pseudo-terminal", plain_times), ("  relay, kitty protocol", relay_times)):
            print(f"{label:24}{statistics.median(t) / us:10.1f}{p99(t) / us:10.1f}")
        if differences is None:
            added = (statistics.median(relay_times) - statistics.median(plain_times),
                     p99(relay_times) - p99(plain_times))
            label = "  added (of the two)"
        else:
            added = (statistics.median(differences), p99(differences))
            label = "  added (per key)"
        print(f"{label:24}{added[0] / us:10.1f}{added[1] / us:10.1f}   goal: under 50 per key")
    print()
    print("bytes per key: sent by the terminal / read by the program / back at the terminal")
    for name, (lower, text) in (("plain pseudo-terminal", plain_bytes), ("relay, kitty protocol", relay_bytes)):
        print(f"{name:24} lower-case letters {lower[0]:5.1f} / {lower[1]:4.2f} / {lower[2]:4.2f}"
              f"   mixed text {text[0]:5.1f} / {text[1]:4.2f} / {text[2]:4.2f}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "C", "ZEPT", "TRAVLEX.EXE")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    if not os.path.exists(exe):
        raise SystemExit(f"{exe}: no such file (build the release build first)")
    run(os.path.abspath(exe), count)


if __name__ == "__main__":
    main()
