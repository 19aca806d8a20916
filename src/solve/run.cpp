// Running the solver: its arguments, the pipes to and from it, SIGINT while it runs, its exit status.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "solve/solve.h"

extern char** environ;

namespace {
// The one mutable state outside a run's objects: what the SIGINT handler must reach, which it can
// reach no other way. Lock-free atomics, so that the handler may read and write them.
// The solver being run, for the SIGINT handler; 0 when there is none.
std::atomic<pid_t> running_solver{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the SIGINT handler reads it");
std::atomic<bool> interrupt_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the SIGINT handler writes it");

// Passes the interrupt on. From a terminal the solver gets it too; a second one does it no harm.
extern "C" void forward_interrupt(int) {
    int saved = errno;  // the interrupted code may be about to read it
    pid_t pid = running_solver.load();
    if (pid > 0)
        ::kill(pid, SIGINT);
    else
        interrupt_pending.store(true);
    errno = saved;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool is_count(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// True when an option written as `opt` (no `=`) takes the next argument as its value.
bool takes_next(const std::string& opt) {
    static const char* const short_with_value[] = {"-c", "-d", "-e", "-n", "-o", "-r", "-t", "-W"};
    static const char* const long_without[] = {"--project", "--stats", "--verbose", "--quiet", "--text"};
    if (opt.find('=') != std::string::npos) return false;
    for (const char* s : short_with_value)
        if (opt == s) return true;
    if (!starts_with(opt, "--") || opt.size() == 2) return false;
    for (const char* s : long_without)
        if (opt == s) return false;
    return true;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Feeds the program to the solver while collecting its output, until the output ends. A solver that
// stops reading early is no fault of ours: the rest of the program is dropped.
void exchange(int to_solver, int from_solver, std::string_view program, std::string& output) {
    std::size_t sent = 0;
    if (program.empty()) close_fd(to_solver);
    char buffer[1 << 16];
    while (from_solver >= 0) {
        pollfd fds[2];
        nfds_t n = 0;
        fds[n++] = {from_solver, POLLIN, 0};
        if (to_solver >= 0) fds[n++] = {to_solver, POLLOUT, 0};
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 2 && fds[1].revents) {
            ssize_t w = ::write(to_solver, program.data() + sent, program.size() - sent);
            if (w > 0) sent += static_cast<std::size_t>(w);
            if ((w < 0 && errno != EINTR && errno != EAGAIN) || sent == program.size()) close_fd(to_solver);
        }
        if (fds[0].revents) {
            ssize_t r = ::read(from_solver, buffer, sizeof buffer);
            if (r > 0)
                output.append(buffer, static_cast<std::size_t>(r));
            else if (r == 0 || (errno != EINTR && errno != EAGAIN))
                close_fd(from_solver);
        }
    }
    close_fd(to_solver);
    close_fd(from_solver);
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
}  // namespace

std::vector<std::string> solver_arguments(const solve_request& r) {
    bool own_models = false, own_project = false, own_eq = false;
    const std::vector<std::string>& user = r.solver_args;
    for (std::size_t i = 0; i < user.size(); ++i) {
        const std::string& a = user[i];
        if (starts_with(a, "-n") || a == "--models" || starts_with(a, "--models=")) own_models = true;
        if (is_count(a) && (i == 0 || !takes_next(user[i - 1]))) own_models = true;
        if (a == "--project" || starts_with(a, "--project=")) own_project = true;
        if (a == "--eq" || starts_with(a, "--eq=")) own_eq = true;
    }
    std::vector<std::string> args{"--outf=2"};
    if (!own_models) args.push_back(std::to_string(r.models < 0 ? 0 : r.models));
    if (!own_project) args.push_back("--project");
    if (r.disjunctive && !own_eq) args.push_back("--eq=0");
    args.push_back("-");
    args.insert(args.end(), user.begin(), user.end());
    return args;
}

int solve(const solve_request& r, const std::function<void(std::string_view)>& out,
          const std::function<void(std::string_view)>& err) {
    auto say = [&](const std::string& line) { err("modasp: " + line + "\n"); };
    const char* env = std::getenv("MODASP_CLINGO");
    std::string solver = env && *env ? env : "clingo";
    std::vector<std::string> args = solver_arguments(r);
    std::vector<char*> argv;
    argv.push_back(solver.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], from[2];
    if (::pipe2(in, O_CLOEXEC) < 0) {
        say(std::string("cannot run clingo: ") + std::strerror(errno));
        return 2;
    }
    if (::pipe2(from, O_CLOEXEC) < 0) {
        say(std::string("cannot run clingo: ") + std::strerror(errno));
        ::close(in[0]);
        ::close(in[1]);
        return 2;
    }

    // A write to a solver that has stopped reading must fail with EPIPE, not end modasp. The solver
    // gets SIGPIPE as modasp had it.
    struct sigaction ignore {
    }, old_pipe{}, on_interrupt{}, old_interrupt{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old_pipe);
    // An interrupt that modasp ignores (a background job of a script) stays ignored, for the solver too.
    ::sigaction(SIGINT, nullptr, &old_interrupt);
    bool catch_interrupt = old_interrupt.sa_handler != SIG_IGN;
    if (catch_interrupt) {
        on_interrupt.sa_handler = forward_interrupt;
        sigemptyset(&on_interrupt.sa_mask);
        interrupt_pending.store(false);
        ::sigaction(SIGINT, &on_interrupt, nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (old_pipe.sa_handler == SIG_DFL) sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int spawn_error = ::posix_spawnp(&pid, solver.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(from[1]);

    std::string output;
    int wait_status = 0;
    if (spawn_error == 0) {
        running_solver.store(pid);
        if (interrupt_pending.load()) ::kill(pid, SIGINT);
        ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
        ::fcntl(from[0], F_SETFL, ::fcntl(from[0], F_GETFL) | O_NONBLOCK);
        exchange(in[1], from[0], r.program, output);
        // The solver has closed its output and is ending; the handler must not signal a pid that
        // waitpid has given back.
        running_solver.store(0);
        while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
    } else {
        ::close(in[1]);
        ::close(from[0]);
    }
    if (catch_interrupt) ::sigaction(SIGINT, &old_interrupt, nullptr);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);

    if (spawn_error != 0) {
        std::string which = env && *env ? " (MODASP_CLINGO=" + solver + ")" : "";
        say("cannot run clingo" + which + ": " + std::strerror(spawn_error));
        say("install Debian's gringo package, which provides clingo, or set MODASP_CLINGO to the solver");
        return 2;
    }
    if (WIFSIGNALED(wait_status)) {
        say("clingo failed (killed by signal " + std::to_string(WTERMSIG(wait_status)) + ")");
        return 2;
    }
    int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 2;
    // An option clingo rejects ends it with status 1 and no answer at all.
    if (!is_result_status(status) || (status != 0 && output.find_first_not_of(" \t\r\n") == std::string::npos)) {
        say("clingo failed (exit status " + std::to_string(status) + ")");
        return 2;
    }
    std::string error;
    int result = report_answers(output, r, status % 2 == 1, out, error);
    if (result == 2) say("cannot read the solver's answer: " + error);
    return result;
}
