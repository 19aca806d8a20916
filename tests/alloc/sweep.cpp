// The allocation-failure sweep: every input through the library in one of its modes, run once to
// count its allocations, then with the N-th of them failing, for N over a sample of the count. A run
// with a failure must give the normal result or end as a run that ran out of memory, with nothing
// lost but what came after the failure, and the next run in the process must be normal again.
//
//     sweep INPUT_DIR MODE [--samples K] [--seed S] [--only NAME] [--fail N]
//
// MODE is classic, clingo, check, traced (each through the streaming call) or index (check mode
// through the call that returns the model's index of names). K failures per input, spread evenly over its count
// from a phase that S chooses (0: every allocation); --only and --fail replay one input, one failure.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "modasp/modasp.hpp"

namespace {
// The allocations of the process: counted while a run is under way, one of them failed, and the
// blocks still live, for leaks.
struct allocation_count {
    bool counting = false;
    std::uint64_t count = 0;
    std::uint64_t fail_at = 0;  // 0: none fails
    long long live = 0;
} allocations;

bool this_one_fails() {
    if (!allocations.counting) return false;
    return ++allocations.count == allocations.fail_at;
}

void* take(std::size_t size, std::size_t align) {
    if (this_one_fails()) return nullptr;
    if (size == 0) size = 1;
    void* p = nullptr;
    if (align <= alignof(std::max_align_t))
        p = std::malloc(size);
    else if (posix_memalign(&p, align, size) != 0)
        p = nullptr;
    if (p) ++allocations.live;
    return p;
}

void* take_or_throw(std::size_t size, std::size_t align) {
    void* p = take(size, align);
    if (!p) throw std::bad_alloc();
    return p;
}

void give(void* p) {
    if (!p) return;
    --allocations.live;
    std::free(p);
}
}  // namespace

// Every form of the global allocation functions, so that every allocation of the library is one of
// the count; the arenas' and the text store's charges on their budget are counted too.
void* operator new(std::size_t size) { return take_or_throw(size, 0); }
void* operator new[](std::size_t size) { return take_or_throw(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return take_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return take_or_throw(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { give(p); }

// The library's hook into its budgets: a chunk of an arena or the text store's growth is one
// allocation of the count, and fails as a limit that is passed.
bool memory_budget_allows(std::size_t) { return !this_one_fails(); }

namespace {
// traced: the default program with every option that changes it, its trace lines (-dd) and every
// warning, so that the builder of texts works for readers.
enum class way { classic, clingo, check, index, traced };

struct outcome {
    std::string output;
    std::vector<std::string> diagnostics;  // each described whole
    std::string symbols;
    int status = 0;
};

std::string described(const modasp::diagnostic& d) {
    std::ostringstream s;
    s << d.file << ':' << d.line << ':' << d.column << '-' << d.end_line << ':' << d.end_column << ' '
      << static_cast<int>(d.severity) << " [" << d.warning_class << "] " << d.text;
    for (const modasp::fix& f : d.fixes)
        s << " {fix " << f.line << ':' << f.column << '-' << f.end_line << ':' << f.end_column << ' ' << f.replacement
          << '}';
    return s.str();
}

std::string described(const modasp::location& l) {
    return std::to_string(l.line) + ':' + std::to_string(l.column) + '-' + std::to_string(l.end_line) + ':' +
           std::to_string(l.end_column);
}

std::string described(const std::vector<modasp::symbol>& symbols) {
    std::ostringstream s;
    auto list = [&](const std::vector<std::string>& names) {
        for (const std::string& n : names) s << ' ' << n;
        s << ';';
    };
    for (const modasp::symbol& sym : symbols) {
        s << static_cast<int>(sym.kind) << ' ' << sym.name << '/' << sym.arity << " args";
        list(sym.argument_sorts);
        s << " value " << sym.value_sort << " sorts";
        list(sym.sorts);
        s << " subsorts";
        list(sym.subsorts);
        s << " at " << described(sym.declaration) << " uses";
        for (const modasp::location& l : sym.uses) s << ' ' << described(l);
        s << '\n';
    }
    return s.str();
}

class string_sink : public modasp::output_sink {
  public:
    explicit string_sink(std::string& into) : into_(into) {}
    void write(std::string_view bytes) override { into_.append(bytes); }

  private:
    std::string& into_;
};

class diagnostic_list : public modasp::diagnostic_handler {
  public:
    void take(const modasp::diagnostic& d) override { taken.push_back(d); }
    std::vector<modasp::diagnostic> taken;
};

// The results of one run, gathered while the count is paused.
struct raw_result {
    std::string output;
    std::vector<modasp::diagnostic> diagnostics;
    std::vector<modasp::symbol> symbols;
    int status = 0;
};

constexpr std::string_view file_name = "model.ma";
constexpr std::size_t traced_input_limit = 16 * 1024;

// One translation of the input, which stands in the file descriptor too; the count runs during it.
void translate(way w, const std::string& input, int fd, raw_result& r) {
    modasp::options opt;
    opt.mode = w == way::clingo                     ? modasp::mode::clingo
               : w == way::check || w == way::index ? modasp::mode::check
                                                    : modasp::mode::classic;
    if (w == way::traced) {
        opt.partial = opt.weak_typing = opt.show_types = opt.eql_atoms = true;
        opt.debug = 2;
        opt.warn = {"all"};
    }
    if (w == way::index) {
        allocations.counting = true;
        modasp::result got = modasp::translate(input, file_name, opt);
        allocations.counting = false;
        r.output = std::move(got.output);
        r.diagnostics = std::move(got.diagnostics);
        r.symbols = std::move(got.symbols);
        r.status = got.status;
        return;
    }
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
    string_sink sink(r.output);
    diagnostic_list diagnostics;
    allocations.counting = true;
    r.status = modasp::translate(fd, file_name, opt, sink, diagnostics);
    allocations.counting = false;
    r.diagnostics = std::move(diagnostics.taken);
}

// The outcome of one run with the given allocation failing (0: none); an exception that escapes
// the library is a status of -1.
outcome run(way w, const std::string& input, int fd, std::uint64_t fail_at) {
    allocations.count = 0;
    allocations.fail_at = fail_at;
    outcome o;
    {
        raw_result r;
        try {
            translate(w, input, fd, r);
        } catch (const std::exception& e) {
            allocations.counting = false;
            r.status = -1;
            r.output += std::string("[exception escaped the call: ") + e.what() + "]";
        }
        allocations.fail_at = 0;
        o.output = std::move(r.output);
        for (const modasp::diagnostic& d : r.diagnostics) o.diagnostics.push_back(described(d));
        o.symbols = described(r.symbols);
        o.status = r.status;
    }
    return o;
}

bool same(const outcome& a, const outcome& b) {
    return a.output == b.output && a.diagnostics == b.diagnostics && a.symbols == b.symbols && a.status == b.status;
}

// A run that ran out of memory: status 2, no index, and an error at line 0 after a part of the
// normal run's messages; the output is a part of the normal output.
bool ran_out_of_memory(const outcome& o, const outcome& normal) {
    const std::string expected = std::string(file_name) + ":0:0-0:0 0 [] out of memory";
    if (o.status != 2 || !o.symbols.empty() || o.diagnostics.empty() || o.diagnostics.back() != expected) return false;
    std::size_t before = o.diagnostics.size() - 1;
    if (before > normal.diagnostics.size() ||
        !std::equal(o.diagnostics.begin(), o.diagnostics.begin() + static_cast<std::ptrdiff_t>(before),
                    normal.diagnostics.begin()))
        return false;
    return normal.output.compare(0, o.output.size(), o.output) == 0;
}

std::string shown(const outcome& o) {
    std::string s = "status " + std::to_string(o.status) + "\n--- output\n" + o.output + "--- diagnostics\n";
    for (const std::string& d : o.diagnostics) s += d + '\n';
    return s + "--- symbols\n" + o.symbols;
}

// The allocations to fail for a run that makes count of them: samples of them spread evenly, from a
// phase that the seed and the input's place choose; every one when samples is 0 or not less.
std::vector<std::uint64_t> failures(std::uint64_t count, std::uint64_t samples, std::uint64_t seed,
                                    std::uint64_t place) {
    std::vector<std::uint64_t> at;
    if (samples == 0 || samples >= count) {
        for (std::uint64_t n = 1; n <= count; ++n) at.push_back(n);
        return at;
    }
    std::uint64_t mix = (seed + 1) * 0x9e3779b97f4a7c15ull ^ (place + 1) * 0xbf58476d1ce4e5b9ull;
    mix ^= mix >> 31;
    std::uint64_t phase = mix % count;
    for (std::uint64_t i = 0; i < samples; ++i) at.push_back(1 + (phase + i * count / samples) % count);
    std::sort(at.begin(), at.end());
    return at;
}

struct sweep_options {
    std::string folder;
    way mode = way::classic;
    std::uint64_t samples = 0;
    std::uint64_t seed = 1;
    std::string only;
    std::uint64_t fail = 0;
};

struct mode_entry {
    std::string_view name;
    way mode;
};
constexpr mode_entry modes[] = {{"classic", way::classic},
                                {"clingo", way::clingo},
                                {"check", way::check},
                                {"index", way::index},
                                {"traced", way::traced}};

std::string_view mode_name(way w) {
    for (const mode_entry& m : modes)
        if (m.mode == w) return m.name;
    return "?";
}

bool read_options(int argc, char** argv, sweep_options& o) {
    if (argc < 3) return false;
    o.folder = argv[1];
    const mode_entry* m =
        std::find_if(std::begin(modes), std::end(modes), [&](const mode_entry& e) { return e.name == argv[2]; });
    if (m == std::end(modes)) return false;
    o.mode = m->mode;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string_view flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--samples")
            o.samples = std::strtoull(value, nullptr, 10);
        else if (flag == "--seed")
            o.seed = std::strtoull(value, nullptr, 10);
        else if (flag == "--only")
            o.only = value;
        else if (flag == "--fail")
            o.fail = std::strtoull(value, nullptr, 10);
        else
            return false;
    }
    return argc % 2 == 1;
}

// The input in a file of its own, for the streaming call.
int input_file(const std::string& input) {
    std::FILE* f = std::tmpfile();
    if (!f || std::fwrite(input.data(), 1, input.size(), f) != input.size() || std::fflush(f) != 0) {
        std::perror("sweep: a temporary file");
        std::exit(2);
    }
    int fd = dup(fileno(f));
    std::fclose(f);
    return fd;
}

// Sweeps one input; returns the number of faults found, each described on standard error.
int sweep(const sweep_options& o, const std::string& name, const std::string& input, std::uint64_t place,
          std::uint64_t& runs) {
    int fd = o.mode == way::index ? -1 : input_file(input);
    outcome normal = run(o.mode, input, fd, 0);
    std::uint64_t count = allocations.count;
    std::vector<std::uint64_t> at =
        o.fail ? std::vector<std::uint64_t>{o.fail} : failures(count, o.samples, o.seed, place);
    int faults = 0;
    for (std::uint64_t n : at) {
        long long live = allocations.live;
        std::string fault;
        {
            outcome failed = run(o.mode, input, fd, n);
            if (allocations.count < n)
                fault = "the run made " + std::to_string(allocations.count) + " allocations, not " +
                        std::to_string(count) + " as before";
            else if (!same(failed, normal) && !ran_out_of_memory(failed, normal))
                fault =
                    "neither the normal result nor out of memory:\n" + shown(failed) + "--- normal\n" + shown(normal);
        }
        if (fault.empty() && allocations.live != live)
            fault = std::to_string(allocations.live - live) + " blocks left allocated";
        if (fault.empty()) {
            outcome next = run(o.mode, input, fd, 0);
            if (!same(next, normal)) fault = "the next run differs:\n" + shown(next) + "--- normal\n" + shown(normal);
        }
        runs += 2;
        if (!fault.empty()) {
            std::fprintf(stderr, "%s %s, allocation %llu of %llu failed: %s\n  replay: --only %s --fail %llu\n",
                         mode_name(o.mode).data(), name.c_str(), static_cast<unsigned long long>(n),
                         static_cast<unsigned long long>(count), fault.c_str(), name.c_str(),
                         static_cast<unsigned long long>(n));
            ++faults;
        }
    }
    if (fd >= 0) close(fd);
    return faults;
}
}  // namespace

int main(int argc, char** argv) {
    sweep_options o;
    if (!read_options(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: sweep INPUT_DIR classic|clingo|check|index|traced [--samples K] [--seed S] [--only NAME] "
                     "[--fail N]\n");
        return 2;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(o.folder)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    int faults = 0;
    std::uint64_t runs = 0;
    std::uint64_t place = 0;
    std::size_t swept = 0;
    for (const std::filesystem::path& p : paths) {
        std::string name = p.filename().string();
        ++place;
        if (!o.only.empty() && name != o.only) continue;
        std::ifstream f(p, std::ios::binary);
        std::string input((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // A statement's trace lines hold its text so far: the trace of a long one grows with the
        // square of its length.
        if (o.mode == way::traced && input.size() > traced_input_limit) continue;
        faults += sweep(o, name, input, place, runs);
        ++swept;
    }
    if (swept == 0) {
        std::fprintf(stderr, "sweep: no input in %s\n", o.folder.c_str());
        return 2;
    }
    std::printf("%s: %zu inputs, %llu runs, %d faults\n", mode_name(o.mode).data(), swept,
                static_cast<unsigned long long>(runs), faults);
    return faults ? 1 : 0;
}
