#!/bin/sh
# Usage: check_exports.sh <libKWONetwork.so>
# Passes when the library's dynamic symbol table defines KWONetworkCenter
# symbols and none of the internal classes.
set -u
lib="$1"
symbols=$(nm -D --defined-only -C "$lib") || { echo "cannot read $lib"; exit 1; }
if ! printf '%s\n' "$symbols" | grep -q 'KWONetworkCenter::'; then
  echo "no KWONetworkCenter symbols exported"
  exit 1
fi
internal=$(printf '%s\n' "$symbols" | grep -wE 'KWOHttpOperator|DownloadResources|UploadResources|KWONetworkDecetor')
if [ -n "$internal" ]; then
  echo "internal symbols exported:"
  printf '%s\n' "$internal"
  exit 1
fi
echo "exports ok: $(printf '%s\n' "$symbols" | grep -c 'KWONetworkCenter')" "KWONetworkCenter symbols"
