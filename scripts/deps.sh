#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: apt is only called when a package of the list is missing.
set -euo pipefail

PACKAGES=(
  # build and test tools
  build-essential cmake ninja-build ccache lld pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 5.15
  qtbase5-dev libqt5websockets5-dev qtmultimedia5-dev libqt5opengl5-dev qtwebengine5-dev libqt5svg5-dev
  # media back end of Qt Multimedia (replay player, sound effects)
  libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # other libraries
  libcurl4-openssl-dev libjsoncpp-dev libgoogle-glog-dev libcpp-httplib-dev
  libpaho-mqtt-dev libpaho-mqttpp-dev libquazip1-qt5-dev freeglut3-dev libxrandr-dev libxcb1-dev libssl-dev
  libpng-dev libjpeg-dev
  # clang: the ordinary build's compiler (scripts/build.sh), and with its
  # libFuzzer and sanitizer runtimes the fuzzing build's (scripts/fuzz.sh)
  clang libclang-rt-14-dev
  # the formatter of scripts/format.sh (the style is .clang-format)
  clang-format-14
  # services and displays used by the tests and the demo run
  mosquitto mosquitto-clients xvfb xauth
  # setpriv, which ties the demo run's programs to run.sh
  util-linux
  # the end-to-end tests' pointer clicks through the X server (XTest)
  libxcb-xtest0-dev
  # a font with Chinese glyphs, for the texts the windows show
  fonts-wqy-microhei
  # Qt's own texts (file dialogs, standard buttons) in Chinese
  qttranslations5-l10n
  # the benchmark table of scripts/bench.sh
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
