#!/usr/bin/env bash
# Installs what building and testing modasp need, where it is missing (Debian packages).
set -euo pipefail
need=()
command -v bison >/dev/null || need+=(bison)
command -v flex >/dev/null || need+=(flex)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -e /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
# The library's installed-files test links through pkg-config too.
command -v pkg-config >/dev/null || need+=(pkg-config)
# The solver that --solve runs and the tests run the --clingo programs with (Debian's gringo package
# provides clingo). The second solver, clingo-wasm, needs node and npm; without them its tests report skipped.
command -v clingo >/dev/null || need+=(gringo)
# The fuzz target: clang with its libFuzzer and sanitizer runtimes.
command -v clang++ >/dev/null || need+=(clang)
# The fuzzer runtime: wherever the packages put it, a tiny target must link with -fsanitize=fuzzer.
fuzzer_links() {
  command -v clang++ >/dev/null || return 1
  local dir
  dir=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$dir/probe.cpp"
  clang++ -fsanitize=fuzzer "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1
  local status=$?
  rm -rf "$dir"
  return $status
}
fuzzer_links || need+=(libclang-rt-dev)
# The tests of the manual page and of the editor files (each is skipped where its tool is missing).
command -v groff >/dev/null || need+=(groff)
command -v man >/dev/null || need+=(man-db)
command -v vim >/dev/null || need+=(vim)
[ -e /usr/share/bash-completion/bash_completion ] || need+=(bash-completion)
# The editor server's tests drive it with Neovim's built-in LSP client.
command -v nvim >/dev/null || need+=(neovim)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
# The playground: Debian's emscripten compiles the translator for the browser (scripts/web.sh), and
# its tests drive Debian's chromium (they report skipped without it).
command -v emcc >/dev/null || need+=(emscripten)
command -v chromium >/dev/null || need+=(chromium)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
