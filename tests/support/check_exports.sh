#!/bin/sh
# Usage: check_exports.sh <library.so> <exported-regex> <internal-regex>
# Passes when the library's dynamic symbol table defines symbols matching the
# first pattern (its public classes) and none matching the second (its
# internal classes).
set -u
lib="$1"
exported="$2"
internal="$3"
symbols=$(nm -D --defined-only -C "$lib") || { echo "cannot read $lib"; exit 1; }
if ! printf '%s\n' "$symbols" | grep -qE "$exported"; then
  echo "no symbols matching '$exported' exported by $lib"
  exit 1
fi
leaked=$(printf '%s\n' "$symbols" | grep -E "$internal")
if [ -n "$leaked" ]; then
  echo "internal symbols exported by $lib:"
  printf '%s\n' "$leaked"
  exit 1
fi
echo "exports ok: $(printf '%s\n' "$symbols" | grep -cE "$exported") public symbols"
