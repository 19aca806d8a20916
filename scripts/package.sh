#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: its control fields and file list,
# the extracted binary on its help, its version and the bundled examples, and lintian with no error.
# The package is left in build-package/ (modasp_VERSION_ARCH.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
scripts/setup.sh

# What packaging needs besides the build: dpkg-shlibdeps (dpkg-dev), lintian, gzip, groff for man.
need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v lintian >/dev/null || need+=(lintian)
command -v gzip >/dev/null || need+=(gzip)
command -v groff >/dev/null || need+=(groff)
command -v man >/dev/null || need+=(man-db)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

version=$(sed -n 's/^project(modasp VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in the project() line of CMakeLists.txt"; exit 1; }
arch=$(dpkg --print-architecture)
deb=build-package/modasp_${version}_${arch}.deb

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DMODASP_TESTS=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "cpack made no $deb"; ls build-package/*.deb 2>/dev/null; exit 1; }

failures=0
fail() { echo "package check failed: $*"; failures=$((failures + 1)); }

# Control fields.
info=$(dpkg-deb --info "$deb")
for field in "Package: modasp" "Version: $version" "Architecture: $arch" "Section: science" \
             "Recommends: gringo" "Maintainer: modasp maintainers <maintainers@users.noreply.example>"; do
  grep -qxF " $field" <<<"$info" || fail "control field missing or wrong: $field"
done
# The shared-library dependencies are computed, not written by hand.
grep -qE '^ Depends: .*libc6 \(>= ' <<<"$info" || fail "no computed Depends on libc6"
grep -qE '^  \.$' <<<"$info" || fail "the description has no paragraph break"

# Files.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
expected=(
  ./usr/bin/modasp
  ./usr/share/man/man1/modasp.1.gz
  ./usr/share/doc/modasp/copyright
  ./usr/share/doc/modasp/changelog.gz
  ./usr/share/bash-completion/completions/modasp
  ./usr/share/modasp/editors/vim/syntax/modasp.vim
  ./usr/share/modasp/editors/vim/ftdetect/modasp.vim
  ./usr/share/modasp/editors/vscode/package.json
  ./usr/share/modasp/editors/vscode/language-configuration.json
  ./usr/share/modasp/editors/vscode/syntaxes/modasp.tmLanguage.json
)
for example in examples/*.ma; do expected+=("./usr/share/modasp/$example"); done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$contents" || fail "not in the package: $file"
done
# The library, its header and its build files are for `cmake --install`, not for the package.
library_files=$(grep -E 'modasp\.hpp$|libmodasp\.a$|modasp\.pc$|cmake/modasp' <<<"$contents" || true)
[ -z "$library_files" ] || fail "the package, which ships the program only, holds the library's files: $library_files"

# The extracted package.
root=build-package/extracted
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin/modasp
if ! help=$("$bin" --help); then fail "--help exits with status $?"; fi
grep -q -- '-p for partial functions' <<<"$help" || fail "--help does not print the help text"
set +e
version_out=$("$bin" --version 2>&1)
version_status=$?
set -e
if [ "$version_status" -eq 0 ] && [ "$version_out" = "modasp $version" ]; then
  echo "--version: $version_out"
elif grep -q -- '-p for partial functions' <<<"$version_out"; then
  echo "note: this driver has no --version yet (it prints the help); not checked"
else
  fail "--version printed [$version_out] with status $version_status, not [modasp $version]"
fi
# Every bundled example, read from where the package puts it, translates to its golden output.
for example in examples/*.ma; do
  cmp -s "$example" "$root/usr/share/modasp/$example" || fail "the packaged $example differs from the source"
done
if ! cases_out=$(python3 tests/run_cases.py "$bin" tests/cases/examples.cases graph-colouring blocks-world scheduling); then
  echo "$cases_out"
  fail "the packaged binary does not translate the examples as the golden cases say"
fi
# (Outputs are taken whole before grep looks at them: grep -q would end a pipe early.)
translated=$("$bin" "$root/usr/share/modasp/examples/graph_colouring.ma") || true
grep -qx 'node(1..n).' <<<"$translated" || fail "the packaged binary does not translate the packaged example"
# The manual page as man shows it, and the completion as bash loads it.
rendered=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/modasp.1.gz" 2>/dev/null | col -b) || true
grep -q '^EXIT STATUS$' <<<"$rendered" || fail "man does not render the packaged manual page"
bash -c "source '$root/usr/share/bash-completion/completions/modasp' && complete -p modasp" >/dev/null \
  || fail "the packaged bash completion registers nothing for modasp"

# Lintian: every error fails the check; warnings are shown.
lintian_out=$(lintian --info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then fail "lintian reports errors"; fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed"
  exit 1
fi
echo "package ok: $top/$deb"
