#!/usr/bin/env bash
# Guards against slowing down: builds REF (a commit, branch or tag) in a temporary work
# tree beside the tree as it stands, then runs the file, redisplay and macro benchmarks
# for both binaries in the same run and prints now/REF ratios (below 1 is faster now).
#
#   tools/bench/compare.sh REF [runs] [megabytes]     (defaults 5 runs and 100 MB)
#
# The file benchmark is this tree's driver running both editors, run by run in turn; the
# redisplay and macro benchmarks live in the editor's own process, so each build runs
# its own. Any build or run that fails stops the comparison with "FAILED" and status 1.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 REF [runs] [megabytes]" >&2; exit 2; }
runs=${2:-5}
megabytes=${3:-100}
fail() { echo "FAILED: $*" >&2; exit 1; }

ref=$(git -C "$root" rev-parse --verify --quiet "$1^{commit}") || fail "no commit named $1"
"$root/tools/need-packages" cmake ninja-build g++ pkg-config libncurses-dev libvterm-dev libgtest-dev \
  || fail "the build's packages could not be installed"

work=$(mktemp -d /tmp/quill-compare-XXXXXX)
cleanup() {
  git -C "$root" worktree remove --force "$work/ref" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
git -C "$root" worktree add --detach "$work/ref" "$ref" >/dev/null 2>&1 || fail "cannot check out $1 in $work/ref"

targets=(quill quill_bench_files quill_bench_redisplay quill_bench_macro)
build() {  # source tree, build directory, what to call it
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILL_BENCH=ON -DQUILL_TESTS=OFF >"$work/$3.log" 2>&1 &&
    ninja -C "$2" "${targets[@]}" >>"$work/$3.log" 2>&1 || { tail -20 "$work/$3.log" >&2; fail "building $3"; }
}
ref_name=$(git -C "$root" rev-parse --short "$ref")
echo "building $1 ($(git -C "$root" log -1 --format='%h %s' "$ref" | cut -c1-70)) and the tree as it stands..."
build "$work/ref" "$work/ref-build" ref
build "$root" "$root/build-bench" now
now_bench="$root/build-bench/tools/bench"
ref_bench="$work/ref-build/tools/bench"

echo
echo "== files: open, save and a replace from a command file, both editors in the same run (ref/quill is REF's time over now's)"
QUILL_BENCH_REF="$work/ref-build/quill" "$now_bench/quill_bench_files" "$runs" quill,ref open,save,script \
  || fail "the file benchmark"

# Runs one benchmark of both builds, then lines up their figures (the first number with a
# unit on a line) by the text before them.
side_by_side() {  # name, arguments...
  local name=$1; shift
  "$ref_bench/$name" "$@" >"$work/$name.ref" 2>&1 || { cat "$work/$name.ref" >&2; fail "$name of $ref_name"; }
  "$now_bench/$name" "$@" >"$work/$name.now" 2>&1 || { cat "$work/$name.now" >&2; fail "$name of the tree"; }
  printf "   %-48s %12s %12s\n" "" "$ref_name" "now"
  awk '
    function parse(line) {
      if (!match(line, /[0-9][0-9.]* (bytes|ms|s)([ ,)]|$)/)) return 0
      label = substr(line, 1, RSTART - 1); sub(/^ +/, "", label); sub(/[ :]+$/, "", label)
      value = substr(line, RSTART, RLENGTH); sub(/[ ,)]$/, "", value)
      return 1
    }
    FNR == NR { if (parse($0)) was[label] = value; next }
    parse($0) && (label in was) {
      ratio = was[label] + 0 > 0 ? value / was[label] : 0
      printf "   %-48s %12s %12s   now/ref x%.2f\n", label, was[label], value, ratio
      seen++
    }
    END { if (!seen) { print "FAILED: no figures to compare" > "/dev/stderr"; exit 1 } }
  ' "$work/$name.ref" "$work/$name.now" || fail "reading the figures of $name"
}

echo
echo "== redisplay: bytes sent, $megabytes MB file"
side_by_side quill_bench_redisplay "$megabytes"
echo
echo "== macro interpreter"
side_by_side quill_bench_macro
