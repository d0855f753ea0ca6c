#!/usr/bin/env python3
"""Measures the resident relay against a plain pseudo-terminal and tmux, in
one run, on the same machine. Nothing is asserted; the figures are printed.

  bench/resident_bench.py [path/to/TRAVLEX.EXE]

- throughput: 50 MiB of output (main screen, then alternate screen) through a
  plain pseudo-terminal, through the relay and through tmux; the "terminal"
  is this script, which reads and discards as fast as it can
- latency: the fallback key to the finished menu frame, and F9 to the
  restored screen, as the terminal sees them
- memory: the relay's resident set while it waits, against a tmux server
  plus its client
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


def make_payload(path, alternate):
    line = b"".join(bytes([33 + (i % 90)]) for i in range(79)) + b"\r\n"
    with open(path, "wb") as f:
        if alternate:
            f.write(b"\x1b[?1049h\x1b[H\x1b[2J")
        written = 0
        while written < SIZE:
            f.write(line)
            written += len(line)
        if alternate:
            f.write(b"\x1b[?1049l")


class Pty:
    """A child on a pseudo-terminal of 80x25 (or larger) whose output we sink."""

    def __init__(self, argv, env, cwd, rows=25, cols=80):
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
            if b"\x1b[6n" in data:
                os.write(self.fd, b"\x1b[1;1R")
            if b"\x1b[c" in data:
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

    print("throughput of 50 MiB (seconds, lower is better; best of 3)")
    for alternate in (False, True):
        payload = os.path.join(base, "payload-alt" if alternate else "payload-main")
        make_payload(payload, alternate)
        peers = {
            "plain pty": lambda s: [s],
            "TRAVLEX relay": lambda s: [os.path.join(zept, "TRAVLEX.EXE"), "/R"],
            "tmux": lambda s: ["tmux", "-L", tmux_sock, "-f", "/dev/null", "new-session", s],
        }
        for name, argv_for in peers.items():
            run_env = dict(env, COMSPEC=os.path.join(zept, "bench-shell.sh")) if "relay" in name else env
            times = [t for t in (timed_cat(name, payload, run_env, zept, argv_for) for _ in range(3)) if t]
            subprocess.run(["tmux", "-L", tmux_sock, "kill-server"], stderr=subprocess.DEVNULL)
            screen = "alternate" if alternate else "main"
            shown = f"{min(times):.3f}" if times else "failed"
            print(f"  {screen:9} screen  {name:14} {shown}")
        os.remove(payload)

    print("latency (milliseconds, median of 20)")
    env_idle = dict(env, COMSPEC="/bin/sh", PS1="res> ")
    p = Pty([os.path.join(zept, "TRAVLEX.EXE"), "/R"], env_idle, zept)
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
    if ups:
        print(f"  hotkey to menu frame   {statistics.median(ups):.1f}")
    if downs:
        print(f"  F9 to restored screen  {statistics.median(downs):.1f}")

    print("memory while waiting (KiB of resident set)")
    relay_rss = rss_kib(p.pid)  # the relay took over the process TRAVLEX started in
    relay_pss = pss_kib(p.pid)
    p.close()
    t = Pty(["tmux", "-L", tmux_sock, "-f", "/dev/null", "new-session", "/bin/sh"], env, zept)
    t.sink(1.0)
    server = subprocess.run(["tmux", "-L", tmux_sock, "display-message", "-p", "#{pid}"],
                            capture_output=True, text=True).stdout.strip()
    tmux_rss = rss_kib(t.pid) + (rss_kib(int(server)) if server else 0)
    tmux_pss = pss_kib(t.pid) + (pss_kib(int(server)) if server else 0)
    t.close()
    subprocess.run(["tmux", "-L", tmux_sock, "kill-server"], stderr=subprocess.DEVNULL)
    print(f"  TRAVLEX relay          {relay_rss}  (proportional {relay_pss})")
    print(f"  tmux server + client   {tmux_rss}  (proportional {tmux_pss})")
    shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
