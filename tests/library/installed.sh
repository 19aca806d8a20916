#!/usr/bin/env bash
# The library as a user gets it: installed into a fresh prefix, then the library's test program built
# against the installed files through find_package and through pkg-config, and the example program
# built and run beside `modasp --check`.
#
#     installed.sh BUILD_DIR [EXTRA_CXXFLAGS]     (EXTRA_CXXFLAGS: e.g. -fsanitize=thread, as the build)
set -euo pipefail
build=$(cd "$1" && pwd)
flags=${2:-}
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component development >/dev/null
binary="$build/modasp"

# Through find_package.
cmake -S "$top/tests/library" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DMODASP_BINARY="$binary" -DMODASP_EXAMPLES="$top/examples" >/dev/null
cmake --build "$work/cmake" -j2 >/dev/null
"$work/cmake/installed_test" --gtest_brief=1

# Through pkg-config.
pc=$(dirname "$(find "$work/prefix" -name modasp.pc | head -n 1)")
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $flags -DMODASP_BINARY="\"$binary\"" -DMODASP_EXAMPLES="\"$top/examples\"" \
  "$top/tests/unit/library_test.cpp" $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs modasp) \
  -lgtest -lgtest_main -pthread -o "$work/pkg_config_test"
"$work/pkg_config_test" --gtest_brief=1

# The example: its messages are those of --check.
cmake -S "$top/examples/library" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/example" >/dev/null
for model in "$top"/examples/*.ma; do
  set +e
  "$work/example/check_model" "$model" >/dev/null 2>"$work/example.err"
  got=$?
  "$binary" --check "$model" >/dev/null 2>"$work/cli.err"
  want=$?
  set -e
  if [ "$got" -ne "$want" ] || ! cmp -s "$work/example.err" "$work/cli.err"; then
    echo "check_model and modasp --check differ on $model (status $got, $want)"
    diff "$work/cli.err" "$work/example.err" || true
    exit 1
  fi
done
echo "installed library: find_package, pkg-config and the example agree with the command line"
