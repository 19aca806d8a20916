// A write buffer over a file descriptor, or a string that takes every write as it comes.
#include "support/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The buffer holds 65536 bytes, and append measures its half, 32768, against this same size.
constexpr std::size_t buffer_size = 1 << 16;
}  // namespace

output::output(int fd) : fd_(fd), buffer_(new char[buffer_size]) {}

output::output(std::string* sink) : sink_(sink) {}

output::output(byte_sink* sink, bool each_call)
    : target_(sink), buffer_(new char[buffer_size]), terminal_(each_call ? 1 : 0) {}

output::~output() { delete[] buffer_; }

// The system may take part of a write, so the loop goes on with the rest: if 4 of 10 bytes go out,
// the next turn offers 6.
void output::write_all(const char* p, std::size_t n) {
    if (target_) {
        if (n) target_->write(p, n);
        written_ += n;
        return;
    }
    while (n && !failed_) {
        ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            // failed_ is set before the throw, so that later calls to append and flush return at
            // once instead of throwing again.
            int err = errno;
            failed_ = true;
            used_ = 0;
            throw run_failure(std::string("cannot write standard output: ") + std::strerror(err));
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        written_ += static_cast<std::size_t>(w);
    }
}

void output::after_call() {
    if (sink_) return;
    // A negative terminal_ means not asked yet; the byte_sink constructor sets 0 or 1, so isatty
    // is never called for it.
    if (terminal_ < 0) terminal_ = ::isatty(fd_);
    if (terminal_) flush();
}

void output::append(const char* p, std::size_t n) {
    // A failed output takes nothing more.
    if (failed_) return;
    if (sink_) {
        sink_->append(p, n);
        return;
    }
    // What is buffered goes out first, which keeps the order. A piece of at least half the buffer
    // then skips the copy; a smaller one fits the emptied buffer.
    if (n > buffer_size - used_) {
        flush();
        if (n >= buffer_size / 2) {
            write_all(p, n);
            return;
        }
    }
    std::memcpy(buffer_ + used_, p, n);
    used_ += n;
}

void output::write(const char* bytes, std::size_t size) {
    append(bytes, size);
    after_call();
}

void output::integer(long long v) {
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, "%lld", v);
    write(digits, static_cast<std::size_t>(n));
}

void output::text(text_t t) {
    text_write(t, [this](const char* p, std::size_t n) { append(p, n); });
    after_call();
}

void output::flush() {
    if (sink_ || failed_) return;
    std::size_t n = used_;
    used_ = 0;
    write_all(buffer_, n);
}
