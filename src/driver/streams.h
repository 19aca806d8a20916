// The command line's streams as the library's sinks.
#pragma once

#include <unistd.h>

#include <string_view>

#include "modasp/modasp.hpp"
#include "support/output.h"

// Each write passed on at once, since the library buffers the program itself; a failed write ends
// the run as it always did (run_failure, which the library reports). On a terminal the library
// hands over every write as it is made.
class stream_sink : public modasp::output_sink {
  public:
    stream_sink(output& to, int fd) : to_(to), terminal_(::isatty(fd) == 1) {}
    void write(std::string_view bytes) override {
        to_.write(bytes);
        to_.flush();
    }
    bool each_write() const override { return terminal_; }

  private:
    output& to_;
    bool terminal_;
};
