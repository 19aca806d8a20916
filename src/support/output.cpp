// A write buffer over file descriptor 1. On a terminal it is flushed after every call, so that debug
// lines and messages show as they are made; elsewhere in large writes.
#include "support/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t buffer_size = 1 << 16;
char buffer[buffer_size];
std::size_t used = 0;
int terminal = -1;
bool failed = false;
std::string* capture = nullptr;

void write_all(const char* p, std::size_t n) {
    while (n && !failed) {
        ssize_t w = ::write(1, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            failed = true;
            char line[256];
            std::snprintf(line, sizeof line, "modasp: cannot write standard output: %s\n", std::strerror(err));
            ssize_t ignored = ::write(2, line, std::strlen(line));
            (void)ignored;
            std::_Exit(2);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void after_call() {
    if (capture) return;
    if (terminal < 0) terminal = ::isatty(1);
    if (terminal) out_flush();
}

void append(const char* p, std::size_t n) {
    if (capture) {
        capture->append(p, n);
        return;
    }
    if (n > buffer_size - used) {
        out_flush();
        if (n >= buffer_size / 2) {
            write_all(p, n);
            return;
        }
    }
    std::memcpy(buffer + used, p, n);
    used += n;
}

[[noreturn]] void fatal_line(const char* line) {
    err_write(line);
    std::_Exit(2);
}
}  // namespace

void err_write(std::string_view s) {
    out_flush();
    const char* p = s.data();
    std::size_t n = s.size();
    while (n) {
        ssize_t w = ::write(2, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void out_write(const char* bytes, std::size_t size) {
    append(bytes, size);
    after_call();
}

void out_str(const char* s) { out_write(s, std::strlen(s)); }

void out_int(long long v) {
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, "%lld", v);
    out_write(digits, static_cast<std::size_t>(n));
}

void out_text(text_t t) {
    text_write(t, [](const char* p, std::size_t n) { append(p, n); });
    after_call();
}

void out_capture(std::string* sink) {
    if (sink) out_flush();
    capture = sink;
}

void out_flush() {
    std::size_t n = used;
    used = 0;
    write_all(buffer, n);
}

void fatal_out_of_memory() { fatal_line("modasp: out of memory\n"); }

void fatal_read_error(int err) {
    char line[256];
    std::snprintf(line, sizeof line, "modasp: cannot read the input: %s\n", std::strerror(err));
    fatal_line(line);
}

void fatal_message(const char* what) {
    char line[512];
    std::snprintf(line, sizeof line, "modasp: %s\n", what);
    fatal_line(line);
}
