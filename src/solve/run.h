// Running solvers as processes: their pipes, the signals passed on to them, their exit statuses.
// The command line runs solving's steps (steps.h) over them; the page's build has none of this.
//
// The solver is the program named by MODASP_CLINGO when that is set and not empty, else `clingo` on
// PATH, given solver_arguments (solve.h). The program goes in, the JSON and the solver's standard error
// come out through pipes served by poll(), so neither side waits on the other whatever their sizes;
// the JSON is read as it comes by the answer reader (solve.h), and the standard error is passed on a
// line at a time. Once the solver has ended, what its pipes hold is read without waiting and the run
// is over (a process it left behind may keep them open). Every descriptor is close-on-exec.
//
// Each solver leads a process group of its own: the signals below reach the whole group (a script
// that starts clingo without exec is no hiding place), and the group is killed (SIGKILL) on every way
// a run ends: the solver's end, its being no longer wanted, a failure of the loop. A guard process,
// forked as the run starts, kills the groups still running should modasp be killed by SIGKILL.
// One answer may take at most default_answer_limit bytes of the document (solve.h), or
// MODASP_ANSWER_LIMIT bytes when that is set (for the tests); past it the solver is killed and the
// run's status is 2.
//
// Signals while solvers run (the earlier handlers are back in place when the run returns; a signal
// that was ignored stays ignored, for the solver too):
//   - SIGINT reaches every solver, which stops and reports what it found; a second SIGINT, or two
//     seconds without an end, sends SIGTERM, and two seconds more SIGKILL.
//   - SIGTERM, SIGHUP and SIGQUIT reach every solver as they are, SIGKILL two seconds later; what was
//     found is printed, and the caller raises the signal again (solve_all returns it).
//   - SIGTSTP (Ctrl-Z) stops every solver with SIGSTOP, then modasp itself; once modasp is continued,
//     so are they.
// A run's status is the answer reader's (solve.h); 2, with one line on standard error, when the
// solver cannot be run or fails (its exit status is not one of clingo's, or a signal that modasp did
// not pass on ends it).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "solve/solve.h"

// One solver run among those that solve_all runs at once: its request, where its answers and its
// messages go, and (when set) what is called before the run waits, so that what was printed shows.
// The calls for one job come one at a time, never at the same time as another job's.
struct solve_job {
    const solve_request* request = nullptr;
    std::function<void(std::string_view)> out;
    std::function<void(std::string_view)> err;
    std::function<void()> flush;
    // When set: asked whenever another job has ended; once it says no, the solver is killed and
    // what it says is of no account.
    std::function<bool()> wanted;
    bool ended = false;  // set as the job ends, before the others are asked whether they are wanted
    int status = 2;      // the exit status, once solve_all has returned (or once ended)
};

// Runs every job's solver at once and waits for all of them; each job's status is set. Returns 0, or
// the signal (SIGTERM, SIGHUP, SIGQUIT) that stopped the run: the caller ends by raising it again,
// after what was found has been printed. One call at a time: the signal handlers know one run.
int solve_all(std::vector<solve_job>& jobs);

// Runs the solver on the program and writes its answers through `out`, its messages (its own
// standard error, line by line, and modasp's) through `err`; returns the exit status. `end_signal`,
// when given, is set as solve_all returns it; without it such a signal is raised again at once.
int solve(const solve_request& r, const std::function<void(std::string_view)>& out,
          const std::function<void(std::string_view)>& err, int* end_signal = nullptr,
          const std::function<void()>& flush = {});
