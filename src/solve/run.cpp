// Running solvers: the pipes to and from them, the signals that reach modasp while they run, their statuses.
// Each solver's answer is read by a parser on a thread of its own that runs only while the loop here
// waits for it (a coroutine, in effect): every call to a job's output and messages is made by one
// thread at a time.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "solve/run.h"

extern char** environ;

namespace {
// The one mutable state outside a run's objects: what the signal handler must reach, which it can
// reach no other way. Lock-free atomics, so that the handler may read and write them.
// The solvers running, for the handler to pass a signal on to; 0 in a free place. Each solver leads
// a process group of its own (its pid is the group's id), and what reaches it reaches the group, so
// a solver started by a script that does not exec it is reached all the same.
constexpr std::size_t max_running = 64;
std::atomic<pid_t> running_solvers[max_running];
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads it");
// The pipe that wakes the run's loop, one byte per signal; -1 when no run is on.
std::atomic<int> wake_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

// The signals passed on to the solvers: an interrupt stops the search, the others end modasp, and a
// stop from the terminal (Ctrl-Z) stops the solvers with modasp.
constexpr int passed_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Passes the signal on at once, even while the loop is busy, and tells the loop. The solvers' groups
// are not the terminal's, so an interrupt from a terminal reaches them only this way.
extern "C" void pass_on(int sig) {
    int saved = errno;  // the interrupted code may be about to read it
    for (std::atomic<pid_t>& slot : running_solvers) {
        pid_t pid = slot.load();
        if (pid > 0) ::kill(-pid, sig);
    }
    int fd = wake_fd.load();
    if (fd >= 0) {
        unsigned char byte = static_cast<unsigned char>(sig);
        ssize_t ignored = ::write(fd, &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

// The guard: a process forked (without exec) as a run starts, which outlives a modasp killed by
// SIGKILL just long enough to kill the solvers' process groups. modasp tells it of each group as the
// solver starts (its pid) and as it is reaped (the pid negated), through a pipe whose write end only
// modasp holds; once that pipe reads end of file, modasp is gone or the run is over, and the guard
// kills every group it still knows. It is forked from a process that may have threads, so it calls
// nothing but system calls until it exits.
struct group_guard {
    pid_t pid = -1;
    int tell = -1;  // the pipe's write end; -1 when there is no guard
};

[[noreturn]] void guard_groups(int told, long open_max) {
    // Nothing of modasp's reaches it: no signal but SIGKILL, no descriptor but the pipe, and a process
    // group of its own, so that what ends modasp's group (a terminal's Ctrl-C) leaves it to its work.
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    ::setpgid(0, 0);
#ifdef SYS_close_range
    bool closed = (told == 0 || ::syscall(SYS_close_range, 0u, static_cast<unsigned>(told) - 1, 0u) == 0) &&
                  ::syscall(SYS_close_range, static_cast<unsigned>(told) + 1, ~0u, 0u) == 0;
#else
    bool closed = false;
#endif
    for (long fd = 0; !closed && fd < open_max; ++fd)
        if (fd != told) ::close(static_cast<int>(fd));
    pid_t groups[max_running] = {};
    std::int32_t records[64];
    std::size_t held = 0;  // bytes of a record that came in two reads
    for (;;) {
        ssize_t n = ::read(told, reinterpret_cast<char*>(records) + held, sizeof records - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        held += static_cast<std::size_t>(n);
        std::size_t whole = held / sizeof(std::int32_t);
        for (std::size_t k = 0; k < whole; ++k) {
            pid_t group = records[k] < 0 ? -records[k] : records[k];
            for (pid_t& g : groups) {
                if (records[k] > 0 && g == 0) {
                    g = group;
                    break;
                }
                if (records[k] < 0 && g == group) {
                    g = 0;
                    break;
                }
            }
        }
        held -= whole * sizeof(std::int32_t);
        if (held) std::memmove(records, reinterpret_cast<char*>(records) + whole * sizeof(std::int32_t), held);
    }
    for (pid_t g : groups)
        if (g > 0) ::kill(-g, SIGKILL);
    ::_exit(0);
}

// Starts the guard; a run without one (fork failed) still ends its solvers itself.
group_guard start_guard() {
    group_guard guard;
    int p[2];
    if (::pipe2(p, O_CLOEXEC) < 0) return guard;
    long open_max = ::sysconf(_SC_OPEN_MAX);
    if (open_max < 0 || open_max > (1 << 16)) open_max = 1 << 16;
    // Every signal blocked across the fork: the guard must run none of modasp's handlers.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    pid_t pid = ::fork();
    if (pid == 0) guard_groups(p[0], open_max);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(p[0]);
    if (pid < 0) {
        ::close(p[1]);
        return guard;
    }
    guard.pid = pid;
    guard.tell = p[1];
    return guard;
}

// Tells the guard of a group: its id as the solver starts, negated once it is reaped.
void tell_guard(const group_guard& guard, pid_t record) {
    if (guard.tell < 0) return;
    std::int32_t r = static_cast<std::int32_t>(record);
    while (::write(guard.tell, &r, sizeof r) < 0 && errno == EINTR) {
    }
}

// The run is over and every group it knew has been reaped: the guard sees end of file and exits.
void end_guard(group_guard& guard) {
    if (guard.tell < 0) return;
    ::close(guard.tell);
    guard.tell = -1;
    while (::waitpid(guard.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Ctrl-Z: the solvers' groups are not the terminal's, so they are stopped here, then modasp stops as
// it would have; once it is continued, so are they.
extern "C" void stop_with_solvers(int sig) {
    int saved = errno;
    for (std::atomic<pid_t>& slot : running_solvers) {
        pid_t pid = slot.load();
        if (pid > 0) ::kill(-pid, SIGSTOP);
    }
    struct sigaction stop {
    }, mine{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(sig, &stop, &mine);
    sigset_t just, before;
    sigemptyset(&just);
    sigaddset(&just, sig);
    ::raise(sig);  // held while this handler runs, taken as it is unblocked: modasp stops there
    ::pthread_sigmask(SIG_UNBLOCK, &just, &before);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(sig, &mine, nullptr);
    for (std::atomic<pid_t>& slot : running_solvers) {
        pid_t pid = slot.load();
        if (pid > 0) ::kill(-pid, SIGCONT);
    }
    errno = saved;
}

bool is_result_status(int status) {
    // clingo's exit codes: 10 satisfiable, 20 exhausted (30 both), plus 1 when interrupted.
    switch (status) {
    case 0:
    case 1:
    case 10:
    case 11:
    case 20:
    case 21:
    case 30:
    case 31: return true;
    default: return false;
    }
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

long long now_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A descriptor that becomes readable when the process ends; -1 where the system has none, and the
// loop then looks every few milliseconds.
int exit_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // close-on-exec by itself
#else
    (void)pid;
    return -1;
#endif
}

// The parser of one solver's answer, on its own thread. The loop hands it each piece and waits until
// it asks for the next one (or has stopped), so the two never run at the same time.
class parse_thread {
  public:
    parse_thread(const solve_request& r, std::function<void(std::string_view)> out, std::uint64_t answer_limit)
        : reader_(r, std::move(out), answer_limit), thread_([this] { body(); }) {}
    ~parse_thread() { end(); }
    parse_thread(const parse_thread&) = delete;
    parse_thread& operator=(const parse_thread&) = delete;

    // The next piece of the document; it is read before give returns.
    void give(std::string_view piece) {
        std::unique_lock<std::mutex> lock(m_);
        if (stopped_ || ended_) return;
        piece_ = piece;
        has_piece_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return (wanting_ && !has_piece_) || stopped_; });
    }
    // No more pieces: waits for the parser to finish.
    void end() {
        {
            std::unique_lock<std::mutex> lock(m_);
            ended_ = true;
            cv_.notify_all();
            cv_.wait(lock, [&] { return stopped_; });
        }
        if (thread_.joinable()) thread_.join();
    }
    bool stopped() {
        std::lock_guard<std::mutex> lock(m_);
        return stopped_;
    }
    // After end(): whether the document was whole, and what the parser's output threw, if it did.
    bool parsed() const { return parsed_; }
    std::exception_ptr failure() const { return failure_; }
    answer_reader& reader() { return reader_; }

  private:
    std::string_view next() {
        std::unique_lock<std::mutex> lock(m_);
        wanting_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return has_piece_ || ended_; });
        wanting_ = false;
        if (!has_piece_) return {};
        has_piece_ = false;
        return piece_;
    }
    void body() {
        // Signals are the loop's: its thread takes them.
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
        try {
            parsed_ = reader_.read([this] { return next(); });
        } catch (...) {
            failure_ = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m_);
        stopped_ = true;
        cv_.notify_all();
    }

    answer_reader reader_;
    std::mutex m_;
    std::condition_variable cv_;
    std::string_view piece_;
    bool has_piece_ = false, wanting_ = false, ended_ = false, stopped_ = false;
    bool parsed_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once the rest is in place
};

// One job while it runs.
struct running_job {
    solve_job* job = nullptr;
    pid_t pid = 0;
    std::size_t slot = max_running;
    int to = -1, from = -1, errors = -1, exit_fd = -1;
    std::size_t sent = 0;
    std::string error_line;     // the solver's standard error since its last line feed
    bool answered = false;      // it wrote more than white space
    std::unique_ptr<parse_thread> parser;
    bool done = false;
    bool dropped = false;    // killed as no longer wanted
    bool oversized = false;  // killed as its answer grew past the limit (the reader says why)
};

// What the signals have done to the whole run: an interrupt asks the solvers to stop and report;
// a second one, or two seconds without an end, sends SIGTERM, and two seconds more SIGKILL. SIGTERM,
// SIGHUP and SIGQUIT go on to the solvers as they are, with SIGKILL two seconds later.
struct escalation {
    int interrupts = 0;
    int end_signal = 0;  // the first SIGTERM, SIGHUP or SIGQUIT
    int stage = 0;       // 0 nothing sent, 1 an interrupt, 2 a termination, 3 SIGKILL
    long long next_at = -1;
};

constexpr long long grace_ms = 2000;

void signal_all(std::vector<running_job>& jobs, int sig) {
    for (running_job& j : jobs)
        if (!j.done && j.pid > 0) ::kill(-j.pid, sig);
}

void escalate(std::vector<running_job>& jobs, escalation& e) {
    if (e.stage == 1) {
        signal_all(jobs, SIGTERM);
        e.stage = 2;
        e.next_at = now_ms() + grace_ms;
    } else if (e.stage == 2) {
        signal_all(jobs, SIGKILL);
        e.stage = 3;
        e.next_at = -1;
    }
}

void take_signal(std::vector<running_job>& jobs, escalation& e, int sig) {
    if (sig == SIGINT) {
        ++e.interrupts;
        if (e.stage == 0) {
            e.stage = 1;
            e.next_at = now_ms() + grace_ms;
        } else {
            escalate(jobs, e);
        }
        return;
    }
    if (!e.end_signal) e.end_signal = sig;
    if (e.stage < 2) {
        e.stage = 2;
        e.next_at = now_ms() + grace_ms;
    }
}

// Passes the solver's standard error on a line at a time (a line that never ends, in pieces).
void pass_error_lines(running_job& j, std::string_view piece, bool at_end) {
    j.error_line.append(piece);
    std::size_t start = 0;
    for (std::size_t nl; (nl = j.error_line.find('\n', start)) != std::string::npos; start = nl + 1)
        j.job->err(std::string_view(j.error_line).substr(start, nl + 1 - start));
    j.error_line.erase(0, start);
    if (j.error_line.size() > (1u << 20) || (at_end && !j.error_line.empty())) {
        if (at_end) j.error_line += '\n';
        j.job->err(j.error_line);
        j.error_line.clear();
    }
}

// Reads one piece of what the descriptor has; false once it has ended.
bool read_some(int& fd, char* buffer, std::size_t size, const std::function<void(std::string_view)>& take) {
    for (;;) {
        ssize_t r = ::read(fd, buffer, size);
        if (r > 0) {
            take(std::string_view(buffer, static_cast<std::size_t>(r)));
            return true;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno == EAGAIN) return true;
        close_fd(fd);
        return false;
    }
}

// Reads what the descriptor holds now, without waiting (it is non-blocking); bounded, for a writer
// that never stops.
void drain(int& fd, char* buffer, std::size_t size, const std::function<void(std::string_view)>& take) {
    for (int rounds = 0; fd >= 0 && rounds < 4096; ++rounds) {
        ssize_t r = ::read(fd, buffer, size);
        if (r > 0)
            take(std::string_view(buffer, static_cast<std::size_t>(r)));
        else if (r < 0 && errno == EINTR)
            continue;
        else
            break;
    }
}

struct run_state {
    std::vector<running_job> jobs;
    group_guard guard;
    escalation signals;
    std::exception_ptr failure;  // the first exception an output threw
    char buffer[1 << 16];
};

void take_output(run_state& s, running_job& j, std::string_view piece) {
    if (!j.answered && piece.find_first_not_of(" \t\r\n") != std::string_view::npos) j.answered = true;
    if (j.parser) j.parser->give(piece);
    if (j.parser && !j.oversized && j.parser->stopped() && j.parser->reader().oversized()) {
        // Nothing more of this answer can be read, and the solver may never stop writing it.
        j.oversized = true;
        ::kill(-j.pid, SIGKILL);
    }
    if (j.parser && j.parser->failure() && !s.failure) {
        // The output has failed (a closed pipe, say): nothing more can be shown, so the solver stops.
        s.failure = j.parser->failure();
        if (s.signals.stage < 2) {
            s.signals.stage = 2;
            s.signals.next_at = now_ms() + grace_ms;
            signal_all(s.jobs, SIGTERM);
        }
    }
}

void say(running_job& j, const std::string& line) { j.job->err("modasp: " + line + "\n"); }

// The job's status once its solver has ended and its pipes are closed.
void finish_job(run_state& s, running_job& j, int wait_status) {
    parse_thread& p = *j.parser;
    p.end();
    if (p.failure()) {
        if (!s.failure) s.failure = p.failure();
        j.job->status = 2;
        return;
    }
    answer_reader& reader = p.reader();
    bool signalled = s.signals.stage > 0;
    int& status = j.job->status;
    if (j.oversized) {
        say(j, "cannot read the solver's answer: " + reader.error());
        status = 2;
        return;
    }
    if (WIFSIGNALED(wait_status)) {
        if (signalled) {
            // Stopped by what modasp passed on: what was found, as clingo says it after an interrupt.
            status = p.parsed() ? reader.finish(true, -1) : reader.finish_cut();
            if (status == 2) say(j, "cannot read the solver's answer: " + reader.error());
            return;
        }
        say(j, "clingo failed (killed by signal " + std::to_string(WTERMSIG(wait_status)) + ")");
        status = 2;
        return;
    }
    int code = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 2;
    // An option clingo rejects ends it with status 1 and no answer at all.
    if (!is_result_status(code) || (code != 0 && !j.answered)) {
        say(j, "clingo failed (exit status " + std::to_string(code) + ")");
        status = 2;
        return;
    }
    status = p.parsed() ? reader.finish(code % 2 == 1, code) : 2;
    if (status == 2) say(j, "cannot read the solver's answer: " + reader.error());
}

// The solver has ended: what its pipes still hold is read without waiting (a process it left behind
// may hold them open), and the job is finished.
void end_job(run_state& s, running_job& j) {
    siginfo_t info{};
    // Looked at first, then reaped once the handler can no longer see it.
    int seen;
    while ((seen = ::waitid(P_PID, static_cast<id_t>(j.pid), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    if (seen == 0 && info.si_pid != j.pid) return;
    running_solvers[j.slot].store(0);
    // What the solver started ends with it: while its zombie holds the group's id, no other group
    // can have taken it.
    ::kill(-j.pid, SIGKILL);
    tell_guard(s.guard, -j.pid);
    // Reaped by someone else (SIGCHLD ignored by whoever started modasp): its status is lost.
    int wait_status = 255 << 8;
    if (seen == 0)
        while (::waitpid(j.pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
    drain(j.from, s.buffer, sizeof s.buffer, [&](std::string_view piece) { take_output(s, j, piece); });
    drain(j.errors, s.buffer, sizeof s.buffer, [&](std::string_view piece) { pass_error_lines(j, piece, false); });
    pass_error_lines(j, {}, true);
    close_fd(j.from);
    close_fd(j.errors);
    close_fd(j.to);
    close_fd(j.exit_fd);
    finish_job(s, j, wait_status);
    j.done = true;
    j.job->ended = true;
    // The jobs that this end makes useless stop at once.
    for (running_job& other : s.jobs) {
        if (other.done || other.dropped || other.pid <= 0 || !other.job->wanted || other.job->wanted()) continue;
        other.dropped = true;
        ::kill(-other.pid, SIGKILL);
    }
}

// The most one answer may take of the solver's document: MODASP_ANSWER_LIMIT bytes when that is a
// number (for the tests, which cannot write a gigabyte), else the reader's own limit.
std::uint64_t answer_limit() {
    const char* env = std::getenv("MODASP_ANSWER_LIMIT");
    if (!env || *env < '0' || *env > '9') return default_answer_limit;
    char* end = nullptr;
    unsigned long long n = std::strtoull(env, &end, 10);
    return *end == '\0' ? n : default_answer_limit;
}

// Starts the job's solver with its three pipes; false, with its status and messages, when it
// cannot be started.
bool start_job(running_job& j, std::size_t slot, const sigset_t& mask, bool pipe_default, const group_guard& guard) {
    const solve_request& r = *j.job->request;
    const char* env = std::getenv("MODASP_CLINGO");
    std::string solver = env && *env ? env : "clingo";
    std::vector<std::string> args = solver_arguments(r);
    std::vector<char*> argv;
    argv.push_back(solver.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) < 0 || ::pipe2(out, O_CLOEXEC) < 0 || ::pipe2(err, O_CLOEXEC) < 0) {
        say(j, std::string("cannot run clingo: ") + std::strerror(errno));
        for (int* p : {in, out, err})
            for (int k = 0; k < 2; ++k) close_fd(p[k]);
        j.job->status = 2;
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // SIGPIPE is ignored here while the solver runs; the solver gets it as modasp had it. The signals
    // blocked while it starts are not blocked in it.
    sigset_t defaults;
    sigemptyset(&defaults);
    if (pipe_default) sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &mask);
    // A process group of its own, led by the solver, so that what it starts is signalled and killed
    // with it.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    int spawn_error = ::posix_spawnp(&pid, solver.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close_fd(in[0]);
    close_fd(out[1]);
    close_fd(err[1]);
    if (spawn_error != 0) {
        close_fd(in[1]);
        close_fd(out[0]);
        close_fd(err[0]);
        std::string which = env && *env ? " (MODASP_CLINGO=" + solver + ")" : "";
        say(j, "cannot run clingo" + which + ": " + std::strerror(spawn_error));
        say(j, "install Debian's gringo package, which provides clingo, or set MODASP_CLINGO to the solver");
        j.job->status = 2;
        return false;
    }
    j.pid = pid;
    j.slot = slot;
    running_solvers[slot].store(pid);
    tell_guard(guard, pid);
    j.to = in[1];
    j.from = out[0];
    j.errors = err[0];
    j.exit_fd = exit_descriptor(pid);
    for (int fd : {j.to, j.from, j.errors}) set_nonblocking(fd);
    if (r.program.empty()) close_fd(j.to);
    j.parser = std::make_unique<parse_thread>(r, j.job->out, answer_limit());
    // The reader tells an optimisation's improvements only while the loop waits for it, as it prints.
    j.parser->reader().on_progress(j.job->err);
    return true;
}

// The loop: feeds each program, reads each answer and each standard error, takes the signals and
// the ends of the solvers, until every job is done.
void serve(run_state& s, int wake) {
    std::vector<pollfd> fds;
    struct watched {
        running_job* job;
        int which;  // 0 program, 1 answer, 2 standard error, 3 exit
    };
    std::vector<watched> owners;
    for (;;) {
        bool any = false, looking = false;
        fds.clear();
        owners.clear();
        fds.push_back({wake, POLLIN, 0});
        owners.push_back({nullptr, -1});
        for (running_job& j : s.jobs) {
            if (j.done) continue;
            any = true;
            if (j.to >= 0) fds.push_back({j.to, POLLOUT, 0}), owners.push_back({&j, 0});
            if (j.from >= 0) fds.push_back({j.from, POLLIN, 0}), owners.push_back({&j, 1});
            if (j.errors >= 0) fds.push_back({j.errors, POLLIN, 0}), owners.push_back({&j, 2});
            if (j.exit_fd >= 0)
                fds.push_back({j.exit_fd, POLLIN, 0}), owners.push_back({&j, 3});
            else
                looking = true;
        }
        if (!any) return;
        for (running_job& j : s.jobs)
            if (!j.done && j.job->flush) j.job->flush();
        long long timeout = looking ? 20 : -1;
        if (s.signals.next_at >= 0) {
            long long left = s.signals.next_at - now_ms();
            if (left < 0) left = 0;
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        int ready = ::poll(fds.data(), fds.size(), static_cast<int>(timeout));
        // The loop cannot go on; the caller stops the solvers that are left.
        if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
        if (s.signals.next_at >= 0 && now_ms() >= s.signals.next_at) escalate(s.jobs, s.signals);
        if (ready <= 0 && !looking) continue;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            running_job* j = owners[k].job;
            if (!j) {
                unsigned char sig[64];
                ssize_t n;
                while ((n = ::read(wake, sig, sizeof sig)) > 0)
                    for (ssize_t i = 0; i < n; ++i) take_signal(s.jobs, s.signals, sig[i]);
                continue;
            }
            if (j->done) continue;
            switch (owners[k].which) {
            case 0: {
                std::string_view program = j->job->request->program;
                ssize_t w = ::write(j->to, program.data() + j->sent, program.size() - j->sent);
                if (w > 0) j->sent += static_cast<std::size_t>(w);
                // A solver that stops reading early is no fault of ours: the rest is dropped.
                if ((w < 0 && errno != EINTR && errno != EAGAIN) || j->sent == program.size()) close_fd(j->to);
                break;
            }
            case 1:
                if (j->from < 0) break;
                if (!read_some(j->from, s.buffer, sizeof s.buffer,
                               [&](std::string_view piece) { take_output(s, *j, piece); }))
                    j->parser->end();
                break;
            case 2:
                if (j->errors < 0) break;
                if (!read_some(j->errors, s.buffer, sizeof s.buffer,
                               [&](std::string_view piece) { pass_error_lines(*j, piece, false); }))
                    pass_error_lines(*j, {}, true);
                break;
            case 3: end_job(s, *j); break;
            }
        }
        if (looking)
            for (running_job& j : s.jobs)
                if (!j.done && j.exit_fd < 0) end_job(s, j);
    }
}
}  // namespace

int solve_all(std::vector<solve_job>& jobs) {
    run_state s;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) < 0) {
        for (solve_job& job : jobs) {
            job.err(std::string("modasp: cannot run clingo: ") + std::strerror(errno) + "\n");
            job.status = 2;
        }
        return 0;
    }
    wake_fd.store(wake[1]);
    s.guard = start_guard();

    // A write to a solver that has stopped reading must fail with EPIPE, not end modasp.
    struct sigaction ignore {
    }, old_pipe{}, handler{}, stopper{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old_pipe);
    // A signal that modasp ignores (an interrupt for a script's background job, a hangup under
    // nohup) stays ignored, for the solver too.
    struct sigaction old_handlers[std::size(passed_signals)];
    bool caught[std::size(passed_signals)];
    handler.sa_handler = pass_on;
    sigemptyset(&handler.sa_mask);
    stopper.sa_handler = stop_with_solvers;
    sigemptyset(&stopper.sa_mask);
    sigset_t handled, before;
    sigemptyset(&handled);
    for (std::size_t k = 0; k < std::size(passed_signals); ++k) {
        ::sigaction(passed_signals[k], nullptr, &old_handlers[k]);
        caught[k] = old_handlers[k].sa_handler != SIG_IGN;
        if (caught[k]) {
            ::sigaction(passed_signals[k], passed_signals[k] == SIGTSTP ? &stopper : &handler, nullptr);
            sigaddset(&handled, passed_signals[k]);
        }
    }
    // Blocked while the solvers start, so that a signal that comes then reaches them all.
    ::pthread_sigmask(SIG_BLOCK, &handled, &before);
    s.jobs.resize(jobs.size());
    std::size_t slot = 0;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        running_job& j = s.jobs[k];
        j.job = &jobs[k];
        while (slot < max_running && running_solvers[slot].load() != 0) ++slot;
        if (slot == max_running) {
            say(j, "cannot run clingo: too many solvers at once");
            j.job->status = 2;
            j.done = true;
            continue;
        }
        if (!start_job(j, slot, before, old_pipe.sa_handler == SIG_DFL, s.guard)) j.done = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    try {
        serve(s, wake[0]);
        for (solve_job& job : jobs)
            if (job.flush) job.flush();
    } catch (...) {
        // A message that could not be written: the solvers still end, and no child outlives this.
        if (!s.failure) s.failure = std::current_exception();
        for (running_job& j : s.jobs)
            if (!j.done && j.pid > 0) ::kill(-j.pid, SIGKILL);
        for (running_job& j : s.jobs) {
            if (j.done || j.pid <= 0) continue;
            running_solvers[j.slot].store(0);
            tell_guard(s.guard, -j.pid);
            while (::waitpid(j.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            for (int* fd : {&j.to, &j.from, &j.errors, &j.exit_fd}) close_fd(*fd);
            j.parser.reset();
        }
    }

    for (std::size_t k = 0; k < std::size(passed_signals); ++k)
        if (caught[k]) ::sigaction(passed_signals[k], &old_handlers[k], nullptr);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    wake_fd.store(-1);
    // A termination that came as the last solver ended still ends modasp.
    unsigned char late[64];
    for (ssize_t n; (n = ::read(wake[0], late, sizeof late)) > 0;)
        for (ssize_t i = 0; i < n; ++i)
            if (late[i] != SIGINT && !s.signals.end_signal) s.signals.end_signal = late[i];
    ::close(wake[0]);
    ::close(wake[1]);
    end_guard(s.guard);
    if (s.failure) std::rethrow_exception(s.failure);
    return s.signals.end_signal;
}

int solve(const solve_request& r, const std::function<void(std::string_view)>& out,
          const std::function<void(std::string_view)>& err, int* end_signal, const std::function<void()>& flush) {
    std::vector<solve_job> jobs(1);
    jobs[0].request = &r;
    jobs[0].out = out;
    jobs[0].err = err;
    jobs[0].flush = flush;
    int sig = solve_all(jobs);
    if (end_signal) {
        *end_signal = sig;
    } else if (sig) {
        if (flush) flush();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
    return jobs[0].status;
}
