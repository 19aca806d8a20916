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
# The solver that runs the --clingo programs in the tests (Debian's gringo package provides it).
# The second solver, clingo-wasm, needs node and npm; without them its tests report skipped.
command -v clingo >/dev/null || need+=(gringo)
# The fuzz target: clang with its libFuzzer and sanitizer runtimes.
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
