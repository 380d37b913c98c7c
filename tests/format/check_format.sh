#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the tree's .clang-format makes of it, so the one
# format stays one without anyone having to remember to run the formatter.
set -u
tree=${1:?usage: check_format.sh TREE}
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
cd "$tree" || exit 2
git rev-parse --git-dir >/dev/null 2>&1 || { echo "$tree is not a git checkout"; exit 77; }
unformatted=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -n 50 clang-format --dry-run 2>&1 | grep 'clang-format-violations' | cut -d: -f1 | sort -u)
[ -z "$unformatted" ] && exit 0
echo "not in the tree's format (run clang-format -i on them):"
echo "$unformatted"
exit 1
