#!/usr/bin/env python3
"""modasp --solve as a parent: signals from outside, solvers that hang or leave processes behind, solvers
started by a script that does not exec them, a modasp killed by SIGKILL, the descriptors a solver
inherits. Stand-in solvers are small Python and sh scripts written here; four cases run the real
clingo. Every process of a run (each stand-in notes its pid) is checked to be gone once modasp is.

Usage:
    run_solvers.py --list               one case name per line
    run_solvers.py MODASP NAME          exit 0 pass, 1 failure, 77 skipped (no clingo on PATH)
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
MODEL = ":- constants p :: boolean.\np.\n"
# The start of a document with one whole witness: what a solver stopped in mid-search has written.
ONE_WITNESS = '{"Call": [{"Witnesses": [{"Value": ["p(true)"]},'
# The whole document of one answer set, "More" left to fill in.
ONE_ANSWER = '{"Call": [{"Witnesses": [{"Value": ["p(true)"]}]}], "Result": "SATISFIABLE", "Models": {"Number": 1, "More": "%s"}}'
# A script that runs the stand-in (the file `inner`) or clingo as its child, without exec, and notes
# its own pid: what modasp starts is then not the solver itself.
WRAPPER = '#!/bin/sh\necho $$ >> "$STUB_DIR/pids"\n%s "$@"\n'


PRELUDE = f"""#!{sys.executable}
import os, signal, sys, time
d = os.environ["STUB_DIR"]
with open(os.path.join(d, "pids"), "a") as f:
    f.write(f"{{os.getpid()}}\\n")
sys.stdin.read()
def ready():
    with open(os.path.join(d, "pid.tmp"), "w") as f:
        f.write(str(os.getpid()))
    os.rename(os.path.join(d, "pid.tmp"), os.path.join(d, "pid"))
"""


def alive(pid):
    """True when the process exists and has not ended (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class Run:
    """modasp --solve on MODEL with a stand-in solver whose text is `body` after PRELUDE (or a whole
    sh script when `sh` is set)."""

    def __init__(self, modasp, body, args=(), sh=None, model=MODEL, solver=None, wrapped=False, env=None,
                 stoppable=False):
        self.dir = tempfile.mkdtemp(prefix="modasp-run-")
        env = dict(os.environ, STUB_DIR=self.dir, **(env or {}))
        if wrapped:
            # The wrapper starts `inner` (the stand-in) or the real clingo.
            if solver is None:
                inner = os.path.join(self.dir, "inner")
                with open(inner, "w") as f:
                    f.write(PRELUDE + body)
                os.chmod(inner, 0o755)
            sh = WRAPPER % ('"$STUB_DIR/inner"' if solver is None else solver)
            solver = None
        if solver is None:
            stub = os.path.join(self.dir, "stub")
            with open(stub, "w") as f:
                f.write(sh if sh is not None else PRELUDE + body)
            os.chmod(stub, 0o755)
            env["MODASP_CLINGO"] = stub
        else:
            env.pop("MODASP_CLINGO", None)
        self.model = os.path.join(self.dir, "model.ma")
        with open(self.model, "w") as f:
            f.write(model)
        self.start = time.monotonic()
        self.p = subprocess.Popen([modasp] + list(args) + [self.model], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=self.dir,
                                  preexec_fn=stoppable_limits if stoppable else limits)

    def solver_pid(self, timeout=20):
        """The stand-in's pid once it is ready, or the real clingo's."""
        end = time.monotonic() + timeout
        path = os.path.join(self.dir, "pid")
        while time.monotonic() < end:
            if os.path.exists(path):
                with open(path) as f:
                    return int(f.read())
            # modasp's guard is its child too.
            kids = [p for p in under(self.p.pid) if comm(p) == "clingo"]
            if kids:
                return kids[0]
            time.sleep(0.01)
        raise AssertionError("the solver did not get ready")

    def signal(self, sig):
        self.signalled = time.monotonic()
        self.p.send_signal(sig)

    def wait(self, timeout=30):
        try:
            out, err = self.p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.p.kill()
            out, err = self.p.communicate()
            raise AssertionError(f"modasp hangs: {err.decode()[-300:]!r}")
        self.ended = time.monotonic()
        return self.p.returncode, out.decode(), err.decode()

    def pids(self):
        """The pids the run's wrappers and stand-ins noted."""
        try:
            with open(os.path.join(self.dir, "pids")) as f:
                return [int(line) for line in f]
        except FileNotFoundError:
            return []

    def close(self):
        # A failed case leaves nothing running behind it either.
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()
        for pid in self.pids():
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        shutil.rmtree(self.dir, ignore_errors=True)


def limits():
    # SIGQUIT dumps core: none is written. A solver that grounds without end takes no more memory than
    # this from the machine.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    # Under the address sanitizer modasp reserves terabytes of shadow memory, which a limit on the
    # address space forbids (CTest says which build it is).
    if not os.environ.get("MODASP_SANITIZED"):
        resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))


def stoppable_limits():
    # Ctrl-Z as a terminal's job gets it: SIGTSTP as its default, not as the test's parents may have
    # left it (ignored), and in a process group of its own whose parent is in the same session, so
    # that the group is not orphaned (the kernel drops a stop signal's default action there).
    limits()
    signal.signal(signal.SIGTSTP, signal.SIG_DFL)
    os.setpgid(0, 0)


def under(root):
    """The pids of every process below `root`, now."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(name))
    found, todo = [], [root]
    while todo:
        for kid in children.get(todo.pop(), []):
            found.append(kid)
            todo.append(kid)
    return found


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def no_orphan(pid):
    if alive(pid):
        os.kill(pid, signal.SIGKILL)
        raise AssertionError(f"the solver {pid} outlived modasp")


def all_gone(pids, what, patience=20):
    """Every one of the processes ends soon after modasp (a killed process takes a moment to die, and
    the guard of a modasp killed by SIGKILL a moment to act); the time given only catches a hang."""
    check(pids, f"{what}: no process noted its pid")
    soon(lambda: not any(alive(p) for p in pids), patience)
    left = [p for p in pids if alive(p)]
    for p in left:
        os.kill(p, signal.SIGKILL)
    check(not left, f"{what}: {left} of {pids} outlived modasp")


def case_terminating_signals(modasp):
    """SIGTERM, SIGHUP and SIGQUIT reach the solver; one that ignores them is killed two seconds later.
    modasp prints what was found and ends by the same signal; the solver is gone."""
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        for deaf in (False, True):
            body = (f"print({ONE_WITNESS!r}, flush=True)\n"
                    + (f"signal.signal({int(sig)}, signal.SIG_IGN)\n" if deaf else "")
                    + "ready()\nwhile True: time.sleep(0.05)\n")
            r = Run(modasp, body, ["--solve=0"])
            try:
                pid = r.solver_pid()
                r.signal(sig)
                status, out, err = r.wait()
                where = f"{sig.name} {'ignored' if deaf else 'obeyed'}"
                check(status == -sig, f"{where}: status {status}, {err!r}")
                check(out == "Answer: 1\np\nSATISFIABLE\nModels: 1+\n", f"{where}: {out!r}")
                no_orphan(pid)
                took = r.ended - r.signalled
                check(took >= 1.5 if deaf else took < 1.5, f"{where}: ended {took:.2f} s after the signal")
            finally:
                r.close()


def case_grandchild_holds_output(modasp):
    """The solver answers and exits, leaving a process that holds its standard output and error open:
    modasp ends at once, and that process ends with it."""
    sh = ("#!/bin/sh\ncat >/dev/null\nsleep 30 &\necho $! > \"$STUB_DIR/grandchild\"\n"
          "printf '%s\\n' '{\"Call\": [{\"Witnesses\": [{\"Value\": [\"p(true)\"]}]}], "
          "\"Result\": \"SATISFIABLE\", \"Models\": {\"Number\": 1, \"More\": \"no\"}}'\nexit 30\n")
    r = Run(modasp, None, ["--solve"], sh=sh)
    try:
        status, out, err = r.wait()
        with open(os.path.join(r.dir, "grandchild")) as f:
            all_gone([int(f.read())], "the process the solver left")
        check(status == 30 and out == "Answer: 1\np\nSATISFIABLE\nModels: 1\n", (status, out, err))
        check(r.ended - r.start < 1.5, f"took {r.ended - r.start:.2f} s")
    finally:
        r.close()


def case_interrupts(modasp):
    """An interrupt reaches a solver that has closed its output; a solver that ignores it gets SIGTERM
    after two seconds or at a second interrupt, then SIGKILL; one that dies of it before any answer
    leaves UNKNOWN (0), after one 11."""
    dies = "signal.signal(signal.SIGINT, signal.SIG_DFL)\n"
    deaf = "signal.signal(signal.SIGINT, signal.SIG_IGN)\n"
    rows = [
        # what the solver does, the interrupts sent, the output, the status, least and most seconds
        ("closed output", dies + "os.close(1)\n", 1, "UNKNOWN\nModels: 0+\n", 0, 0, 1.5),
        ("answer, then dies", f"print({ONE_WITNESS!r}, flush=True)\n" + dies, 1,
         "Answer: 1\np\nSATISFIABLE\nModels: 1+\n", 11, 0, 1.5),
        ("deaf", deaf, 1, "UNKNOWN\nModels: 0+\n", 0, 1.5, 3.5),
        ("deaf, two interrupts", deaf, 2, "UNKNOWN\nModels: 0+\n", 0, 0, 1.5),
        ("deaf to SIGTERM too", deaf + "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n", 1,
         "UNKNOWN\nModels: 0+\n", 0, 3.5, 6),
    ]
    for what, body, count, want, want_status, least, most in rows:
        r = Run(modasp, body + "ready()\nwhile True: time.sleep(0.05)\n", ["--solve=0"])
        try:
            pid = r.solver_pid()
            r.signal(signal.SIGINT)
            for _ in range(count - 1):
                time.sleep(0.2)
                r.p.send_signal(signal.SIGINT)
            status, out, err = r.wait()
            check((status, out) == (want_status, want), f"{what}: {status} {out!r} {err!r}")
            no_orphan(pid)
            took = r.ended - r.signalled
            check(least <= took < most, f"{what}: ended {took:.2f} s after the interrupt")
        finally:
            r.close()


def case_descriptors(modasp):
    """The solver inherits its three standard descriptors and nothing else (the model file is open)."""
    body = ("fds = sorted(int(n) for n in os.listdir('/proc/self/fd'))\n"
            "with open(os.path.join(d, 'fds'), 'w') as f: f.write(repr(fds))\n"
            "print('{\"Call\": [{}], \"Result\": \"UNSATISFIABLE\", \"Models\": {\"Number\": 0, \"More\": \"no\"}}')\n"
            "sys.exit(20)\n")
    r = Run(modasp, body, ["--solve"])
    try:
        status, out, err = r.wait()
        with open(os.path.join(r.dir, "fds")) as f:
            fds = eval(f.read())
        # listdir's own descriptor is the one more.
        check(status == 20 and len(fds) == 4 and fds[:3] == [0, 1, 2], (status, fds, err))
    finally:
        r.close()


def case_horizon_stops_larger_values(modasp):
    """Once a value of the horizon has an answer set, the solvers of larger values still running are
    stopped: modasp does not wait for them, and none outlives it."""
    body = ("k = int(next(a for a in sys.argv if a.startswith('h=')).split('=')[1])\n"
            "with open(os.path.join(d, f'pid-{k}'), 'w') as f: f.write(str(os.getpid()))\n"
            "if k < 2:\n"
            "    print('{\"Call\": [{}], \"Result\": \"UNSATISFIABLE\", \"Models\": {\"Number\": 0, \"More\": \"no\"}}')\n"
            "    sys.exit(20)\n"
            "if k > 2:\n"
            "    time.sleep(120)\n"
            "    open(os.path.join(d, f'done-{k}'), 'w').close()\n"
            "print('{\"Call\": [{\"Witnesses\": [{\"Value\": [\"p(true)\"]}]}], \"Result\": \"SATISFIABLE\", '\n"
            "      '\"Models\": {\"Number\": 1, \"More\": \"yes\"}}')\n"
            "sys.exit(10)\n")
    for wrapped in (False, True):
        r = Run(modasp, body, ["--solve", "--horizon=h"], model="#const h = 9.\n" + MODEL, wrapped=wrapped)
        try:
            status, out, err = r.wait(timeout=60)
            check(status == 10 and out == "Horizon: h = 2\nAnswer: 1\np\nSATISFIABLE\nModels: 1+\n", (status, out, err))
            check(not any(f.startswith("done-") for f in os.listdir(r.dir)), os.listdir(r.dir))
            all_gone(r.pids(), "wrapped" if wrapped else "the solvers themselves")
        finally:
            r.close()


def case_horizon_stopped_during_a_value(modasp):
    """An interrupt or SIGTERM while the value 2 is searched, the smaller values having no answer set:
    the Horizon line says 2 is undecided, and gives no value."""
    body = ("k = int(next(a for a in sys.argv if a.startswith('h=')).split('=')[1])\n"
            "with open(os.path.join(d, f'pid-{k}'), 'w') as f: f.write(str(os.getpid()))\n"
            "if k < 2:\n"
            "    print('{\"Call\": [{}], \"Result\": \"UNSATISFIABLE\", \"Models\": {\"Number\": 0, \"More\": \"no\"}}')\n"
            "    sys.exit(20)\n"
            "signal.signal(signal.SIGINT, signal.SIG_DFL)\n"
            "def ended(j):\n"
            "    try:\n"
            "        with open(os.path.join(d, f'pid-{j}')) as f: pid = int(f.read())\n"
            "    except (FileNotFoundError, ValueError):\n"
            "        return False  # not started, or its pid not yet written\n"
            "    try:\n"
            "        with open(f'/proc/{pid}/stat') as f: return f.read().rsplit(')', 1)[1].split()[0] == 'Z'\n"
            "    except FileNotFoundError:\n"
            "        return True\n"
            "# Ready once the smaller values have given their whole answers.\n"
            "while k == 2 and not (ended(0) and ended(1)): time.sleep(0.01)\n"
            "if k == 2: ready()\n"
            "while True: time.sleep(0.05)\n")
    for sig, want_status in ((signal.SIGINT, 0), (signal.SIGTERM, -signal.SIGTERM)):
        r = Run(modasp, body, ["--solve", "--horizon=h"], model="#const h = 9.\n" + MODEL)
        try:
            r.solver_pid()
            r.signal(sig)
            status, out, err = r.wait()
            want = "Horizon: h: no answer set up to 1; 2 undecided\nUNKNOWN\nModels: 0+\n"
            check((status, out) == (want_status, want), f"{sig.name}: {status} {out!r} {err!r}")
            all_gone(r.pids(), sig.name)
        finally:
            r.close()


def state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return "gone"


def case_stopped_with_modasp(modasp):
    """Ctrl-Z (SIGTSTP) stops the solvers with modasp, a script that does not exec its solver
    included, and they go on once modasp is continued; an interrupt then ends the run as ever."""
    body = "signal.signal(signal.SIGINT, signal.SIG_DFL)\nready()\nwhile True: time.sleep(0.05)\n"
    for wrapped in (False, True):
        what = "wrapped" if wrapped else "the solver itself"
        r = Run(modasp, body, ["--solve=0"], wrapped=wrapped, stoppable=True)
        try:
            r.solver_pid()
            processes = r.pids()
            r.p.send_signal(signal.SIGTSTP)
            check(soon(lambda: all(state(p) == "T" for p in processes + [r.p.pid])),
                  f"{what}: not stopped: {[state(p) for p in processes + [r.p.pid]]}")
            r.p.send_signal(signal.SIGCONT)
            check(soon(lambda: all(state(p) in "RS" for p in processes + [r.p.pid])),
                  f"{what}: not continued: {[state(p) for p in processes + [r.p.pid]]}")
            r.signal(signal.SIGINT)
            status, out, err = r.wait()
            check((status, out) == (0, "UNKNOWN\nModels: 0+\n"), f"{what}: {status} {out!r} {err!r}")
            all_gone(processes, what)
        finally:
            r.close()


def soon(condition, patience=20):
    """Whether the condition comes true; the time given only catches a hang."""
    end = time.monotonic() + patience
    while not condition():
        if time.monotonic() > end:
            return False
        time.sleep(0.02)
    return True


def case_endless_atom(modasp):
    """A solver that writes one atom without end, behind a script that does not exec it: the answer
    past the limit ends the run with status 2 and the message, the answer before it printed whole,
    and the solver is killed."""
    body = (f"print({ONE_WITNESS!r} + ' {{\"Value\": [\"', end='', flush=True)\n"
            "while True: sys.stdout.write('a' * 65536)\n")
    r = Run(modasp, body, ["--solve=0"], wrapped=True, env={"MODASP_ANSWER_LIMIT": "1000000"})
    try:
        status, out, err = r.wait(timeout=120)
        want_err = "modasp: cannot read the solver's answer: an answer is larger than 1000000 bytes\n"
        check((status, out, err) == (2, "Answer: 1\np\n", want_err), (status, out, err[-300:]))
        all_gone(r.pids(), "the endless writer")
    finally:
        r.close()


def case_wrapped_solver_ends_with_modasp(modasp):
    """A solver started by a script that does not exec it is reached by the signals and ends with
    modasp, however modasp ends: an interrupt, SIGTERM, SIGHUP, SIGKILL of modasp itself, or a normal
    end that leaves a process behind."""
    loop = "ready()\nwhile True: time.sleep(0.05)\n"
    answers_on_interrupt = ("def interrupted(*_):\n"
                            f"    print({ONE_ANSWER % 'yes'!r}, flush=True)\n"
                            "    sys.exit(11)\n"
                            "signal.signal(signal.SIGINT, interrupted)\n")
    leaves_a_process = ("import subprocess\n"
                        "kid = subprocess.Popen(['sleep', '60'])\n"
                        "with open(os.path.join(d, 'pids'), 'a') as f: f.write(f'{kid.pid}\\n')\n"
                        f"print({ONE_ANSWER % 'no'!r}, flush=True)\n"
                        "sys.exit(30)\n")
    answer_then = "Answer: 1\np\nSATISFIABLE\nModels: 1%s\n"
    rows = [
        # what happens, the stand-in's body, the signal sent to modasp (None: none), status, output
        ("interrupt", answers_on_interrupt + loop, signal.SIGINT, 11, answer_then % "+"),
        ("SIGTERM", loop, signal.SIGTERM, -signal.SIGTERM, "UNKNOWN\nModels: 0+\n"),
        ("SIGHUP", loop, signal.SIGHUP, -signal.SIGHUP, "UNKNOWN\nModels: 0+\n"),
        ("SIGKILL of modasp", loop, signal.SIGKILL, -signal.SIGKILL, ""),
        ("an end that leaves a process", leaves_a_process, None, 30, answer_then % ""),
    ]
    for what, body, sig, want_status, want_out in rows:
        r = Run(modasp, body, ["--solve=0"], wrapped=True)
        try:
            if sig is not None:
                r.solver_pid()
                r.signal(sig)
            status, out, err = r.wait()
            check((status, out) == (want_status, want_out), f"{what}: {status} {out!r} {err!r}")
            all_gone(r.pids(), what)
        finally:
            r.close()


PIGEONS = "#BEGIN_ASP\npigeon(1..20). hole(1..19).\n1 { in(P,H) : hole(H) } 1 :- pigeon(P).\n" \
          ":- in(P,H), in(Q,H), P < Q.\n#END_ASP.\n"
CHOICES = ":- sorts s.\n:- objects 1..17 :: s.\n:- constants on(s) :: boolean.\n:- variables X :: s.\n" \
          "on(X) = true <- not on(X) = false.\non(X) = false <- not on(X) = true.\n"


def case_clingo_terminated(modasp):
    """SIGTERM during a long search by the real clingo: clingo is gone when modasp has ended."""
    r = Run(modasp, None, ["--solve=0", "--warn=none"], model=PIGEONS, solver="clingo")
    try:
        pid = r.solver_pid()
        time.sleep(0.5)
        r.signal(signal.SIGTERM)
        status, out, err = r.wait()
        check(status == -signal.SIGTERM, (status, out, err))
        check(out == "UNKNOWN\nModels: 0+\n", out)
        no_orphan(pid)
    finally:
        r.close()


GROUNDING = "#const n = 99999999999.\n:- sorts s.\n:- objects 0..n :: s.\n:- constants p(s) :: boolean.\n"


def case_clingo_interrupted_while_grounding(modasp):
    """An interrupt while the real clingo grounds a program it would take hours over (started itself,
    and by a script that does not exec it) ends the run: UNKNOWN, and no clingo left; so does SIGKILL
    of modasp, the guard ending clingo."""
    for sig, wrapped, want in ((signal.SIGINT, False, (0, "UNKNOWN\nModels: 0+\n")),
                               (signal.SIGINT, True, (0, "UNKNOWN\nModels: 0+\n")),
                               (signal.SIGKILL, True, (-signal.SIGKILL, ""))):
        what = sig.name + (", wrapped" if wrapped else ", clingo itself")
        r = Run(modasp, None, ["--solve", "--warn=none"], model=GROUNDING, solver="clingo", wrapped=wrapped)
        try:
            r.solver_pid()
            time.sleep(0.5)  # well into its grounding
            processes = under(r.p.pid)
            check(any(comm(p) == "clingo" for p in processes), f"{what}: clingo did not start")
            r.signal(sig)
            status, out, err = r.wait(timeout=60)
            check((status, out) == want, f"{what}: {status} {out!r} {err[-300:]!r}")
            all_gone(processes, what)
        finally:
            r.close()


# A maximisation that takes clingo minutes to prove: as many numbers of 1..200 as no sum of two
# of them is a third.
SUM_FREE = """#const n = 200.
:- sorts s.
:- objects 1..n :: s.
:- constants x(s) :: boolean.
:- variables I :: s.
{x(I)}.
x(I) = false <- not x(I).
#hide.
#show x/2.
#BEGIN_ASP
:- x(A,true), x(B,true), x(C,true), A < B, A + B == C.
#maximize { 1,A : x(A,true) }.
#END_ASP.
"""


def case_clingo_optimisation_interrupted(modasp):
    """An interrupt in the midst of an optimisation by the real clingo: the best answer found so far,
    once, with its cost, SATISFIABLE and status 11; each improvement was told on standard error."""
    r = Run(modasp, None, ["--solve", "--hide-false", "--warn=none"], model=SUM_FREE, solver="clingo")
    try:
        pid = r.solver_pid()
        time.sleep(3)
        r.signal(signal.SIGINT)
        status, out, err = r.wait()
        lines = out.splitlines()
        chosen = [l for l in lines if l.startswith("x(")]
        check(status == 11 and lines[0] == "Answer: 1" and lines.count("Answer: 1") == 1 and
              not any(l.startswith("Answer: 2") for l in lines), (status, out[-300:], err[-300:]))
        check(lines[-3:] == [f"Optimization: -{len(chosen)}", "SATISFIABLE", "Models: 1+"] and len(chosen) > 10,
              lines[-3:])
        # Each improvement told on standard error as it came, the last of them the answer printed.
        told = [l for l in err.splitlines() if l.startswith("modasp: an answer set of cost")]
        check(len(told) > 1 and told[-1] == f"modasp: an answer set of cost -{len(chosen)} found; searching on",
              told[-2:])
        no_orphan(pid)
    finally:
        r.close()


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except FileNotFoundError:
        return ""


def case_clingo_first_answer(modasp):
    """The first of 131,072 answer sets is printed while clingo is still running."""
    r = Run(modasp, None, ["--solve=0"], model=CHOICES, solver="clingo")
    try:
        pid = r.solver_pid()
        first = r.p.stdout.readline()
        running = alive(pid)
        rest = r.p.stdout.read().decode()
        r.p.wait()
        check(first == b"Answer: 1\n" and running, (first, running))
        check(rest.endswith("SATISFIABLE\nModels: 131072\n") and r.p.returncode == 30, rest[-100:])
    finally:
        r.close()


CASES = {
    "terminating-signals": (case_terminating_signals, False),
    "grandchild-holds-output": (case_grandchild_holds_output, False),
    "interrupts": (case_interrupts, False),
    "descriptors": (case_descriptors, False),
    "horizon-stops-larger-values": (case_horizon_stops_larger_values, False),
    "horizon-stopped-during-a-value": (case_horizon_stopped_during_a_value, False),
    "wrapped-solver-ends-with-modasp": (case_wrapped_solver_ends_with_modasp, False),
    "stopped-with-modasp": (case_stopped_with_modasp, False),
    "endless-atom": (case_endless_atom, False),
    "clingo-interrupted-while-grounding": (case_clingo_interrupted_while_grounding, True),
    "clingo-terminated": (case_clingo_terminated, True),
    "clingo-first-answer": (case_clingo_first_answer, True),
    "clingo-optimisation-interrupted": (case_clingo_optimisation_interrupted, True),
}


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    if len(argv) != 3 or argv[2] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    run, needs_clingo = CASES[argv[2]]
    if needs_clingo and shutil.which("clingo") is None:
        print("skipped: no clingo on the PATH")
        return SKIP
    try:
        run(os.path.abspath(argv[1]))
    except AssertionError as e:
        print(f"FAILED {argv[2]}: {e}")
        return 1
    print(f"passed {argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
