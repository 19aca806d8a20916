#!/usr/bin/env python3
"""The bash completion of modasp as a user's shell runs it: an interactive bash on a terminal, with
bash-completion loaded and readline's own word breaks (which split "--warn=no-va" at the "="), is
sent the keys of a command line ending in Tab; the command then run is a shell function that
prints its arguments, so the completed line is read back from its output.

Usage: bash_interactive.py COMPLETION_FILE     (exit 77, reported as skipped, without bash-completion)
"""
import os
import pty
import select
import sys
import tempfile
import time

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# The keys typed (after the command name), and what the command then receives, or for a double
# Tab, candidates that readline must list.
LINES = [
    ("--warn=arit\t\n", "<--warn=arity>"),
    ("--warn=no-variab\t\n", "<--warn=no-variable>"),
    ("-p --warn=aggregate-g\t\n", "<-p><--warn=aggregate-global>"),
    ("--solve --warn=no-raw\t\n", "<--solve><--warn=no-raw-variable>"),
    ("--chec\t\n", "<--check>"),
]
LISTED = ("--warn=no-va\t\t", ["no-value", "no-value-unused", "no-variable"])


def main():
    if not os.path.exists(BASH_COMPLETION):
        print("skipped: bash-completion is not installed")
        return 77
    completion = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        rc = os.path.join(work, "bashrc")
        with open(rc, "w") as f:
            f.write(f"PS1='$ '\nsource {BASH_COMPLETION}\nsource {completion}\n"
                    "modasp() { printf '<%s>' \"$@\"; echo; }\n"
                    "bind 'set bell-style none'\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work, "TERM": "dumb",
               "INPUTRC": "/dev/null"}
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(work)
            os.execve("/bin/bash", ["bash", "--noprofile", "--rcfile", rc, "-i"], env)
        output = bytearray()

        def read_until(pattern, timeout=10):
            end = time.monotonic() + timeout
            while pattern not in output:
                left = end - time.monotonic()
                if left <= 0:
                    return False
                ready, _, _ = select.select([fd], [], [], left)
                if ready:
                    try:
                        output.extend(os.read(fd, 4096))
                    except OSError:
                        return False
            return True

        failures = []
        read_until(b"$ ")
        for keys, want in LINES:
            output.clear()
            os.write(fd, b"modasp " + keys.encode())
            if not read_until(want.encode() + b"\r\n"):
                failures.append(f"modasp {keys!r}: expected {want!r}, got {bytes(output)!r}")
            read_until(b"$ ")
        keys, candidates = LISTED
        output.clear()
        os.write(fd, b"modasp " + keys.encode())
        if not read_until(candidates[-1].encode()):
            failures.append(f"modasp {keys!r}: no list of candidates in {bytes(output)!r}")
        else:
            read_until(b"$ ")
            listed = bytes(output).decode(errors="replace").split()
            missing = [c for c in candidates if c not in listed]
            if missing:
                failures.append(f"modasp {keys!r}: {missing} not listed in {bytes(output)!r}")
        # Ctrl-U drops the half-typed line; a shell that does not leave is killed.
        os.write(fd, b"\x15exit\n")
        read_until(b"\x00", timeout=2)
        if os.waitpid(pid, os.WNOHANG) == (0, 0):
            os.kill(pid, 9)
            os.waitpid(pid, 0)
    for f in failures:
        print(f)
    if not failures:
        print("interactive bash completion ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
