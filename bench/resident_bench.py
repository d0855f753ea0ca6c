#!/usr/bin/env python3
"""Measures the resident relay against a plain pseudo-terminal and tmux, in
one run, on the same machine. Nothing is asserted; the figures are printed.

  bench/resident_bench.py [path/to/TRAVLEX.EXE]

- throughput: 50 MiB of output (plain and coloured text, each on the main
  screen, then on the alternate screen) through a plain pseudo-terminal,
  through the relay and through tmux; the "terminal" is this script, which
  reads and discards as fast as it can
- latency: the fallback key to the finished menu frame, and F9 to the
  restored screen, as the terminal sees them
- memory: the resident set of every TRAVLEX process while it waits at the
  prompt, after 1 MiB and after 50 MiB of output went through, against a
  tmux server plus its client after the same output
"""
import os
import pty
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20
SIZE = 50 * MIB
MENU = b"Zept Report Main Menu"


PLAIN_LINE = b"".join(bytes([33 + (i % 90)]) for i in range(79)) + b"\r\n"
# Coloured as a listing or a compiler's messages are: a few words a line,
# each in its own colour (the same line as bench_relay_feed.cpp's).
COLOURED_LINE = (b"\x1b[01;34mdirectory\x1b[0m  \x1b[01;32mscript.sh\x1b[0m  \x1b[38;5;208mnotes.txt\x1b[m  "
                 b"\x1b[1m\x1b[31merror:\x1b[0m \x1b[38;2;200;120;40mexpected\x1b[39m ';' after "
                 b"\x1b[7mexpression\x1b[27m \x1b[4;33mhere\x1b[0m\r\n")


def make_payload(path, alternate, line=PLAIN_LINE, size=SIZE):
    with open(path, "wb") as f:
        if alternate:
            f.write(b"\x1b[?1049h\x1b[H\x1b[2J")
        written = 0
        while written < size:
            f.write(line)
            written += len(line)
        if alternate:
            f.write(b"\x1b[?1049l")


class Pty:
    """A child on a pseudo-terminal of 80x25 (or larger) whose output we sink."""

    def __init__(self, argv, env, cwd, rows=25, cols=80, answers=True):
        self.answers = answers
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        import fcntl
        import struct
        import termios
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.seen = b""

    def read_until(self, needle, timeout=30.0, keep=False):
        end = time.monotonic() + timeout
        buf = b""
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if not r:
                continue
            try:
                data = os.read(self.fd, 1 << 16)
            except OSError:
                break
            if not data:
                break
            # Answer the cursor-position query the relay asks at start.
            if self.answers and b"\x1b[6n" in data:
                os.write(self.fd, b"\x1b[1;1R")
            if self.answers and b"\x1b[c" in data:
                os.write(self.fd, b"\x1b[?62c")
            buf = (buf + data)[-4096:] if not keep else buf + data
            if needle in buf:
                return True
        return False

    def sink(self, seconds):
        self.read_until(b"\x00never\x00", timeout=seconds)

    def write(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def pss_kib(pid):
    """Proportional set: shared library pages divided among their users."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def timed_cat(where, payload, env, cwd, argv_for):
    """Runs cat of the payload inside `where` and times it from the shell."""
    stamp = os.path.join(cwd, "elapsed.txt")
    script = os.path.join(cwd, "bench-shell.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\n"
                f"s=$(date +%s.%N); cat '{payload}'; e=$(date +%s.%N)\n"
                f"echo \"$s $e\" > '{stamp}'\n"
                "echo BENCH-DONE\n"
                "exec sleep 600\n")
    os.chmod(script, 0o755)
    if os.path.exists(stamp):
        os.remove(stamp)
    p = Pty(argv_for(script), env, cwd)
    ok = p.read_until(b"BENCH-DONE", timeout=300)
    p.close()
    if not ok or not os.path.exists(stamp):
        return None
    s, e = open(stamp).read().split()
    return float(e) - float(s)


def latency(env, zept, answers):
    env_idle = dict(env, COMSPEC="/bin/sh", PS1="res> ")
    p = Pty([os.path.join(zept, "TRAVLEX.EXE"), "/R"], env_idle, zept, answers=answers)
    p.read_until(b"res> ", timeout=30)
    time.sleep(0.5)
    ups, downs = [], []
    for _ in range(20):
        t0 = time.monotonic()
        p.write(b"\x1d")
        if not p.read_until(MENU, timeout=10):
            break
        ups.append((time.monotonic() - t0) * 1000)  # the frame is one write
        p.sink(0.05)
        t0 = time.monotonic()
        p.write(b"\x1b[20~")  # F9
        # The relay's restore follows TRAVLEX's own leaving of the buffer.
        if not p.read_until(b"\x1b[?1047l\x1b[0m\x1b[0 q", timeout=10):
            break
        downs.append((time.monotonic() - t0) * 1000)
        p.sink(0.1)
    p.close()
    which = "terminal answers" if answers else "terminal never answers"
    up = f"{statistics.median(ups):.1f}" if ups else "failed"
    down = f"{statistics.median(downs):.1f}" if downs else "failed"
    print(f"  {which:23} hotkey to menu frame {up:>6}   F9 to restored screen {down:>6}", flush=True)


def travlex_rss_kib(pid):
    """The relay and whatever TRAVLEX process runs beside it (not the shell)."""
    total = rss_kib(pid)
    for child in children(pid):
        try:
            if os.path.basename(os.readlink(f"/proc/{child}/exe")) == "TRAVLEX.EXE":
                total += rss_kib(child)
        except OSError:
            pass
    return total


def memory(env, zept, base, tmux_sock):
    """Resident sets at the prompt after 1 MiB and after 50 MiB of coloured
    output (the last 25 MiB of it on the alternate screen)."""
    first = os.path.join(base, "first")
    main_rest = os.path.join(base, "main-rest")
    alt_rest = os.path.join(base, "alt-rest")
    make_payload(first, False, COLOURED_LINE, MIB)
    make_payload(main_rest, False, COLOURED_LINE, 24 * MIB)
    make_payload(alt_rest, True, COLOURED_LINE, 25 * MIB)
    shell_env = dict(env, COMSPEC="/bin/sh", PS1="res> ")

    def run(argv, measure):
        p = Pty(argv, shell_env, zept)
        p.read_until(b"res> ", timeout=30)
        figures = []
        for step, files in enumerate(([first], [main_rest, alt_rest])):
            p.write(("cat " + " ".join(files) + f"; printf 'MARK-%s\\n' {step}\r").encode())
            p.read_until(f"MARK-{step}".encode(), timeout=300)
            p.sink(1.0)  # settled at the prompt
            figures.append(measure(p))
        p.close()
        return figures

    relay = run([os.path.join(zept, "TRAVLEX.EXE"), "/R"], lambda p: (travlex_rss_kib(p.pid), pss_kib(p.pid)))

    def tmux_measure(p):
        server = subprocess.run(["tmux", "-L", tmux_sock, "display-message", "-p", "#{pid}"],
                                capture_output=True, text=True).stdout.strip()
        return (rss_kib(p.pid) + (rss_kib(int(server)) if server else 0),
                pss_kib(p.pid) + (pss_kib(int(server)) if server else 0))

    tmux = run(["tmux", "-L", tmux_sock, "-f", "/dev/null", "new-session", "/bin/sh"], tmux_measure)
    subprocess.run(["tmux", "-L", tmux_sock, "kill-server"], stderr=subprocess.DEVNULL)
    print("memory while waiting at the prompt (KiB of resident set; proportional in brackets)")
    for after, (r, t) in zip(("1 MiB", "50 MiB"), zip(relay, tmux)):
        print(f"  after {after:6}  TRAVLEX {r[0]:6} ({r[1]})  tmux server + client {t[0]:6} ({t[1]})"
              f"  ratio {r[0] / t[0]:.2f}")


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/C/ZEPT/TRAVLEX.EXE")
    base = tempfile.mkdtemp(prefix="travlex-bench-")
    zept = os.path.join(base, "C", "ZEPT")
    os.makedirs(zept)
    shutil.copy(exe, zept)
    shutil.copy(os.path.join(os.path.dirname(exe), "TRAVLEX.HLP"), zept)
    for name, body in (("TESTER.DAT", b"Bench\r\n0\r\n"), ("PROGRAM.DAT", b"Bench\r\n")):
        with open(os.path.join(zept, name), "wb") as f:
            f.write(body)
    env = dict(os.environ, TERM="xterm-256color", XDG_RUNTIME_DIR=base)
    env.pop("NO_COLOR", None)
    tmux_sock = f"travlex-bench-{os.getpid()}"

    print("throughput of 50 MiB (seconds, lower is better; best of 3; ratio to the plain pty)")
    for kind, line in (("plain", PLAIN_LINE), ("coloured", COLOURED_LINE)):
        for alternate in (False, True):
            payload = os.path.join(base, "payload")
            make_payload(payload, alternate, line)
            peers = {
                "plain pty": lambda s: [s],
                "TRAVLEX relay": lambda s: [os.path.join(zept, "TRAVLEX.EXE"), "/R"],
                "tmux": lambda s: ["tmux", "-L", tmux_sock, "-f", "/dev/null", "new-session", s],
            }
            floor = None
            for name, argv_for in peers.items():
                run_env = dict(env, COMSPEC=os.path.join(zept, "bench-shell.sh")) if "relay" in name else env
                times = [t for t in (timed_cat(name, payload, run_env, zept, argv_for) for _ in range(3)) if t]
                subprocess.run(["tmux", "-L", tmux_sock, "kill-server"], stderr=subprocess.DEVNULL)
                screen = "alternate" if alternate else "main"
                shown = f"{min(times):.3f}" if times else "failed"
                if times and floor is None:
                    floor = min(times)
                ratio = f"  {min(times) / floor:.2f}x" if times and floor else ""
                print(f"  {kind:8} {screen:9} screen  {name:14} {shown}{ratio}", flush=True)
            os.remove(payload)

    print("latency (milliseconds, median of 20)")
    for answers in (True, False):
        latency(env, zept, answers)
    memory(env, zept, base, tmux_sock)
    shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
