#!/usr/bin/env bash
# Builds the system and starts the local school services with the demo data.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
build="${KWO_BUILD_DIR:-$root/build}"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
port="${KWO_SCHOOL_PORT:-8600}"
echo "Starting the local school server on 127.0.0.1:$port (Ctrl+C ends it)"
exec "$build/bin/school-sim" --host 127.0.0.1 --port "$port" \
  --data "$root/tools/school-sim/data" --files "$root/tools/school-sim/data/files"
