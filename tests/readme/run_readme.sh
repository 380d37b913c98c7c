#!/usr/bin/env bash
# Runs the README's examples as a user would follow them: every ```sh block from the "## gxhost"
# section on, in order, in one empty folder, with the built gxhost first on the PATH. The first
# failing command fails the test, so the tour never drifts from the program.
# Usage: run_readme.sh README.md BIN_DIR
set -euo pipefail

readme=$1
bin=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/readme_tour.XXXXXX")
trap 'rm -rf "$work"' EXIT

script="$work/tour.sh"
{
  echo 'set -euo pipefail -x'
  awk '/^## gxhost/ { tour = 1 }
       tour && /^```sh$/ { inside = 1; next }
       inside && /^```$/ { inside = 0; next }
       inside { print }' "$readme"
} >"$script"
if ! grep -q gxhost "$script"; then
  echo "no gxhost examples found in $readme" >&2
  exit 1
fi

mkdir "$work/tour"
cd "$work/tour"
PATH="$bin:$PATH" bash "$script" >"$work/out.txt" 2>&1 || {
  tail -n 40 "$work/out.txt" >&2
  exit 1
}
echo "README tour ran: $(grep -c '^+ gxhost' "$work/out.txt") gxhost commands"
