// Output through one buffer, in the order things are said, into a sink: a file descriptor (standard
// output, standard error) or a string. Every run owns its own; nothing is shared between runs.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/text.h"

// A failure that ends the run: the input cannot be read, the output cannot be written. The text is
// the line the command line prints after "modasp: ".
struct run_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a buffered output sends its bytes, other than a file descriptor.
class byte_sink {
  public:
    virtual ~byte_sink() = default;
    virtual void write(const char* bytes, std::size_t size) = 0;
};

class output {
  public:
    // Writes to the file descriptor. On a terminal every call is flushed, so that debug lines and
    // messages show as they are made; elsewhere in large writes. A failed write throws run_failure
    // (once: the output is dead after it).
    explicit output(int fd);
    // Appends to the string.
    explicit output(std::string* sink);
    // Sends the bytes to the sink in large writes, or at the end of every call when each_call is
    // set (a terminal behind the sink).
    explicit output(byte_sink* sink, bool each_call = false);
    output(const output&) = delete;
    output& operator=(const output&) = delete;
    ~output();

    void write(const char* bytes, std::size_t size);
    void write(std::string_view s) { write(s.data(), s.size()); }
    void integer(long long v);
    void text(text_t t);
    // Sends what is buffered.
    void flush();
    // A string sink's bytes so far (without a flush: a string is never buffered).
    std::size_t size() const { return sink_ ? sink_->size() : written_ + used_; }

  private:
    void append(const char* p, std::size_t n);
    void after_call();
    void write_all(const char* p, std::size_t n);

    int fd_ = -1;
    std::string* sink_ = nullptr;
    byte_sink* target_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t used_ = 0;
    std::size_t written_ = 0;
    int terminal_ = -1;
    bool failed_ = false;
};
