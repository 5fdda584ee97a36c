#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
stage="$root/scripts/stage.sh"
bash "$stage" packages bash "$root/scripts/deps.sh"
bash "$stage" build bash "$root/scripts/build.sh"
cd "${KWO_BUILD_DIR:-$root/build}"
# Most tests spend their time waiting (on servers, timers, X servers): twice
# as many as there are processors run side by side.
bash "$stage" tests bash "$root/scripts/failure-digest.sh" --output-on-failure --parallel "$(($(nproc) * 2))" --timeout 600
