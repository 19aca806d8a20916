#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test: a release build with warnings as errors,
# the playground built and tested in a browser, a short run of the fuzz target, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer running the same tests, the installed library
# under ThreadSanitizer, and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DMODASP_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

# The playground: built into build-web/site, its colours checked against the grammar's annotated
# models, then the page in chromium against the command line just built (the browser tests report
# skipped where chromium is missing).
JOBS=$jobs scripts/web.sh
MODASP=build-test/modasp node --test tests/web/stream_language.test.mjs tests/web/browser.test.mjs tests/web/layout.test.mjs \
    tests/web/streaming.test.mjs tests/web/consultant.test.mjs

# Fuzz smoke: the targets build and run clean, the translator for a minute from the golden cases'
# inputs, the answer reader and the editor server's documents for twenty seconds each.
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMODASP_FUZZ=ON -DMODASP_SANITIZE=ON \
  -DMODASP_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"
rm -rf build-fuzz/corpus build-fuzz/corpus-answers build-fuzz/corpus-lsp
python3 fuzz/make_corpus.py build-fuzz/corpus >/dev/null
mkdir -p build-fuzz/corpus-answers build-fuzz/corpus-lsp
fuzz_smoke() {
  local name=$1 seconds=$2
  shift 2
  set +e
  build-fuzz/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -artifact_prefix=build-fuzz/ \
    -print_final_stats=1 "$@" >build-fuzz/"$name".log 2>&1
  local status=$?
  set -e
  echo "$name:"
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' build-fuzz/"$name".log || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 build-fuzz/"$name".log
    echo "fuzz smoke of $name failed"
    exit 1
  fi
}
fuzz_smoke fuzz_translate 60 -max_len=8192 -dict=fuzz/modasp.dict build-fuzz/corpus
fuzz_smoke fuzz_answers 20 -max_len=4096 build-fuzz/corpus-answers build-fuzz/corpus
fuzz_smoke fuzz_lsp 20 -max_len=256 build-fuzz/corpus-lsp

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMODASP_WERROR=ON -DMODASP_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# The library under ThreadSanitizer: built so, installed, and its test program (eight threads
# translating at once among its cases) built against the installed files and run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMODASP_TSAN=ON -DMODASP_TESTS=OFF >/dev/null
cmake --build build-tsan -j"$jobs"
bash tests/library/installed.sh build-tsan -fsanitize=thread

# The Debian package: built, extracted, run and checked with lintian.
scripts/package.sh
