#!/usr/bin/env bash
# The Vim syntax file: at each probe of vim_probes.txt the first and the last byte of a piece of
# constructs.ma have the expected syntax group; and the ftdetect file gives *.ma the file type.
# Usage: vim_syntax.sh EDITORS_VIM_DIR     (exit 77, reported by CTest as skipped, without vim)
set -uo pipefail
if ! command -v vim >/dev/null; then
  echo "skipped: vim is not installed"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
rtp=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/constructs.ma" "$work/constructs.ma"
cat >"$work/probe.vim" <<'VIM'
let s:out = []
call add(s:out, 'filetype ' . &filetype)
for s:probe in readfile($PROBES)
  if s:probe =~ '^#' || s:probe == '' | continue | endif
  let [s:lnum, s:text, s:want] = split(s:probe, "\t", 1)
  let s:col = stridx(getline(s:lnum), s:text) + 1
  if s:col == 0
    call add(s:out, printf('line %s: %s not found', s:lnum, s:text))
    continue
  endif
  for s:c in [s:col, s:col + strlen(s:text) - 1]
    let s:got = synIDattr(synID(s:lnum, s:c, 1), 'name')
    if s:got !=# s:want
      call add(s:out, printf('line %s col %d (%s): expected "%s", got "%s"', s:lnum, s:c, s:text, s:want, s:got))
    endif
  endfor
endfor
call writefile(s:out, $RESULT)
qall!
VIM
# -u NONE: no user setup; the runtime path holds only the files under test and Vim's own runtime.
PROBES="$here/vim_probes.txt" RESULT="$work/result" \
  vim -es -N -u NONE -i NONE \
    --cmd "set rtp^=$rtp" --cmd 'filetype on' --cmd 'syntax on' \
    -c 'edit' \
    -S "$work/probe.vim" "$work/constructs.ma" </dev/null
if [ ! -s "$work/result" ]; then
  echo "vim wrote no result"
  exit 1
fi
status=0
if [ "$(head -n1 "$work/result")" != "filetype modasp" ]; then
  echo "*.ma is not detected: $(head -n1 "$work/result")"; status=1
fi
if [ "$(wc -l <"$work/result")" -gt 1 ]; then
  tail -n +2 "$work/result"; status=1
fi
[ "$status" -eq 0 ] && echo "vim syntax ok"
exit "$status"
