#!/usr/bin/env bash
# Builds quill and the file benchmark (release), installs the peers when missing, and runs
# it: tools/bench/file_bench.sh [runs] [only-program]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/tools/need-packages" vim emacs-nox nano kakoune libvterm-dev || echo "(some peers could not be installed: they are skipped)"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILL_BENCH=ON -DQUILL_TESTS=OFF > /dev/null
ninja -C "$build" quill quill_bench_files > /dev/null
"$build/tools/bench/quill_bench_files" "$@"
