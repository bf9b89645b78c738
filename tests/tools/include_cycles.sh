#!/usr/bin/env bash
# tools/include_cycles.py: the checkout has no include cycle between modules;
# on a small tree, the cycles it must find (through a .cpp, through a path
# relative to the including file, three modules round) and the arrows it must
# not take for one (a .cpp including its own header, a file it cannot find, a
# build tree).
set -uo pipefail
. "$(dirname "$0")/../harness/checks.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
cycles() { "$python" "$top/tools/include_cycles.py" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

checkout_clean() {
  cycles "$top"
}
tolvane_check "no include cycle between the checkout's modules" checkout_clean

# FILE LINES...: FILE under the small tree, holding LINES.
put() {
  local file=$work/tree/$1
  shift
  mkdir -p "$(dirname "$file")" && printf '%s\n' "$@" >"$file"
}
put a/one.h '#pragma once' '#include "a/two.h"'
put a/one.cpp '#include "a/one.h"'
put a/two.h '#pragma once'
put a/two.cpp '#include "a/two.h"' '#include "one.h"'
put b/solo.h '#pragma once'
put b/solo.cpp '#include "b/solo.h"' '#include "b/generated.h"' '#include <vector>'
put c/x.h '#pragma once' '  #  include "c/y.h"'
put c/y.h '#pragma once' '#include "c/z.h"'
put c/z.h '#pragma once'
put c/z.cpp '#include "c/x.h"' '#include "b/solo.h"'
put build/d/p.h '#include "build/d/q.h"'
put build/d/q.h '#include "build/d/p.h"'

small_tree() {
  local out status
  out=$(cycles "$work/tree" 2>/dev/null)
  status=$?
  tolvane_equal 1 "$status" && tolvane_equal "a/one -> a/two -> a/one
c/x -> c/y -> c/z -> c/x" "$out"
}
tolvane_check "the cycles of a small tree, each once, and nothing else" small_tree
