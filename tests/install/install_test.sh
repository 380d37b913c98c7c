#!/usr/bin/env bash
# Installs the build into a temporary prefix and moves the prefix elsewhere, so that anything
# still pointing at where it was built or installed shows; then runs the installed gxhost from
# there as a user would, and reads its manual page and bash completion.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/install_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/installed" >/dev/null
mkdir "$work/moved"
mv "$work/installed" "$work/moved/prefix"
prefix=$work/moved/prefix
gxhost=$prefix/bin/gxhost
for file in bin/gxhost lib/gxvximage/gxvximage.so share/man/man1/gxhost.1 \
  share/bash-completion/completions/gxhost share/doc/gxvximage/README.md share/doc/gxvximage/copyright; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done

# Our own libraries load from the moved tree, and nothing is missing.
libraries=$(ldd "$gxhost")
grep -q 'not found' <<<"$libraries" && fail "libraries not found: $(grep 'not found' <<<"$libraries")"
while read -r name _ path _; do
  case $(realpath "$path") in "$(realpath "$prefix")"/lib/gxvximage/*) ;; *) fail "$name loads from $path" ;; esac
done < <(grep -E '^\s*(lib(gx|vx_|pxrl)|gxvximage)' <<<"$libraries")

cd "$work"
version=$("$gxhost" --version)
grep -qE '^gxhost [0-9]+\.[0-9]+\.[0-9]+$' <<<"$version" || fail "no version line in: $version"
# On the machine that built it, the libraries it runs with are those pkg-config knows.
while read -r library module; do
  expected="$library $(pkg-config --modversion "$module")"
  grep -qE "^$expected( |$)" <<<"$version" || fail "--version does not say $expected: $version"
done <<'END'
libtiff libtiff-4
libpng libpng
libjpeg-turbo libjpeg
LittleCMS lcms2
libexif libexif
libgsf libgsf-1
END

# Found the module by itself: no --module.
"$gxhost" demo -o "$work/out" >/dev/null
[ "$(head -c 4 "$work/out/DemoMotion_print.tif" | od -An -c | tr -d ' ')" = 'II*\0' ] ||
  fail "the installed demo wrote no print"
"$gxhost" serve --help | grep -q -- '--workspace' || fail "serve --help does not list --workspace"

# The manual renders, and carries every line of every command's help and the exit status.
manual=$(MANWIDTH=200 LC_ALL=C man -l "$prefix/share/man/man1/gxhost.1" 2>&1 | col -bx) ||
  fail "man -l failed: $manual"
grep -q '^EXIT STATUS' <<<"$manual" || fail "the manual has no EXIT STATUS section"
grep -q 'bad arguments' <<<"$manual" || fail "the manual does not give the exit code of bad arguments"
commands=$("$gxhost" --help | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }')
[ -n "$commands" ] || fail "gxhost --help lists no commands"
for command in $commands; do
  while IFS= read -r line; do
    grep -qF -- "$line" <<<"$manual" || fail "the manual lacks, from $command --help: $line"
  done < <("$gxhost" "$command" --help | sed 's/^ *//; s/ *$//' | grep -v '^$')
done

# The completion offers the commands, a command's options and an option's values.
source "$prefix/share/bash-completion/completions/gxhost"
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _gxhost
  echo "${COMPREPLY[*]}"
}
[ "$(complete_line gxhost '')" = "-h --help --version --module $(echo $commands)" ] ||
  fail "completion of a command: $(complete_line gxhost '')"
while IFS='|' read -r words current expected; do
  # shellcheck disable=SC2086
  got=$(complete_line $words "$current")
  [ "$got" = "$expected" ] || fail "completion of '$words $current': '$got', not '$expected'"
done <<'END'
gxhost --module m.so|dem|demo
gxhost interlace p.vxv|--fil|--filter
gxhost interlace --filter||area cubic lanczos3
gxhost pitch-test --rle|--strip-w|--strip-width
END
echo "installed tree works from $prefix"
