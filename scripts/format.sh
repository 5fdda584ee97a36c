#!/usr/bin/env bash
# Formats the C and C++ files a change touches, or all of them, in the style
# of .clang-format.
#   scripts/format.sh [--check] [--lines] [BASE]
#   scripts/format.sh [--check] --all
# The change is everything from BASE to the working tree, uncommitted edits
# and new files that git does not ignore included; BASE is a commit or a
# branch, the change starts where HEAD left it. By default the branch's
# upstream (@{upstream}, else upstream/main), else HEAD~1.
#   --check  change nothing: print what the formatter would change and exit 1
#            when there is something
#   --lines  only the lines the change adds or edits, not the whole files
#   --all    every C and C++ file that git holds, not a change, several at
#            once; with --check it lists the files that differ, prints the
#            command that formats them and exits 1 when there are any
# CLANG_FORMAT names the formatter (default clang-format-14; scripts/deps.sh
# installs it).
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
cd "$root"

check=0
lines=0
all=0
base=""
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    --lines) lines=1 ;;
    --all) all=1 ;;
    -h|--help) sed -n '2,19s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    -*) echo "format: unknown option $arg" >&2; exit 2 ;;
    *) base="$arg" ;;
  esac
done

formatter="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$formatter" >/dev/null; then
  echo "format: $formatter not found (scripts/deps.sh installs clang-format-14)" >&2
  exit 2
fi

if [ "$all" = 1 ]; then
  if [ "$lines" = 1 ] || [ -n "$base" ]; then
    echo "format: --all takes neither --lines nor a BASE" >&2
    exit 2
  fi
  jobs="$(nproc)"
  # Every C and C++ source and header in the index: none of them is generated
  # or copied from elsewhere, so none is left out.
  # (A file removed from the work tree but not from the index is skipped.)
  sources() {
    git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hpp' \
      | while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done
  }
  # One batch a processor: each start of the formatter costs about a
  # quarter of a second's processor time, as much as formatting a dozen
  # files.
  count="$(sources | tr -cd '\0' | wc -c)"
  batch=$(((count + jobs - 1) / jobs))
  [ "$batch" -ge 16 ] || batch=16
  if [ "$check" = 0 ]; then
    sources | xargs -0 -r -P "$jobs" -n "$batch" "$formatter" --style=file -i
    exit 0
  fi
  # Each batch of files writes its findings to a file of its own, so that
  # batches running at once cannot mix their lines.
  found="$(mktemp -d)"
  trap 'rm -rf "$found"' EXIT
  sources | xargs -0 -r -P "$jobs" -n "$batch" sh -c '
    out="$(mktemp -p "$1")"; formatter="$2"; shift 2
    "$formatter" --style=file --dry-run --ferror-limit=1 "$@" 2>"$out" || { cat "$out" >&2; touch "${out%/*}/failed"; }
  ' sh "$found" "$formatter"
  # The formatter's own failure (an unreadable file, a broken .clang-format)
  # was printed above.
  if [ -e "$found/failed" ]; then
    echo "format: $formatter failed" >&2
    exit 2
  fi
  mapfile -t unformatted < <(cat "$found"/* \
                               | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' \
                               | sort -u)
  [ ${#unformatted[@]} -eq 0 ] && exit 0
  # What the formatter would change, of the first few files.
  for file in "${unformatted[@]:0:10}"; do
    "$formatter" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true
  done
  echo "format: ${#unformatted[@]} file(s) not in the style of .clang-format:"
  printf '  %s\n' "${unformatted[@]}"
  echo "format: scripts/format.sh --all formats them (or scripts/format.sh on a change)"
  exit 1
fi

if [ -z "$base" ]; then
  for ref in '@{upstream}' upstream/main; do
    if git rev-parse --verify --quiet "$ref^{commit}" >/dev/null; then
      base="$(git merge-base HEAD "$ref")"
      break
    fi
  done
  base="${base:-HEAD~1}"
fi
git rev-parse --verify --quiet "$base^{commit}" >/dev/null || { echo "format: no commit $base" >&2; exit 2; }
# What the branch has done since it left BASE, not what BASE did since.
base="$(git merge-base HEAD "$base")"

is_source() {
  case "$1" in
    *.c|*.cc|*.cpp|*.cxx|*.h|*.hpp) return 0 ;;
    *) return 1 ;;
  esac
}

# The files the change touches that still exist, and the new files.
mapfile -t files < <({
  git diff --name-only --diff-filter=ACMR "$base" --
  git ls-files --others --exclude-standard
} | sort -u)

status=0
for file in "${files[@]}"; do
  is_source "$file" && [ -f "$file" ] || continue
  ranges=()
  if [ "$lines" = 1 ] && git cat-file -e "$base:$file" 2>/dev/null; then
    # The added lines of each hunk of `git diff -U0`: @@ -a,b +c,d @@.
    while read -r first count; do
      [ "$count" = 0 ] && continue
      ranges+=("--lines=$first:$((first + count - 1))")
    done < <(git diff -U0 "$base" -- "$file" \
               | sed -n 's/^@@ -[0-9,]* +\([0-9]*\)\(,\([0-9]*\)\)\{0,1\} @@.*/\1 \3/p' \
               | awk '{ print $1, ($2 == "" ? 1 : $2) }')
    [ ${#ranges[@]} -eq 0 ] && continue
  fi
  if [ "$check" = 1 ]; then
    if ! "$formatter" --style=file "${ranges[@]}" "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -; then
      status=1
    fi
  else
    "$formatter" --style=file -i "${ranges[@]}" "$file"
  fi
done
exit "$status"
