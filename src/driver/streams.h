// The command line's streams as the library's sinks.
#pragma once

#include <string_view>

#include "modasp/modasp.hpp"
#include "support/output.h"

// Each write passed on at once, since the library buffers the program itself; a failed write ends
// the run as it always did (run_failure, which the library reports).
class stream_sink : public modasp::output_sink {
  public:
    explicit stream_sink(output& to) : to_(to) {}
    void write(std::string_view bytes) override {
        to_.write(bytes);
        to_.flush();
    }

  private:
    output& to_;
};
