#!/usr/bin/env bash
# Installs whatever Debian packages the build and the tests need, then
# configures and builds one CMake preset (all of it, or only the targets given).
#   scripts/setup.sh [--client] [preset [target...]]   (default: "default", every target)
# --client: only what the client itself needs (no test or benchmark packages);
# the preset is then configured without the tests and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

CLIENT_ONLY=0
if [[ "${1:-}" == "--client" ]]; then
  CLIENT_ONLY=1
  shift
fi
PRESET="${1:-default}"
shift || true
TARGETS=("$@")
# The client: the compiler and the libraries it links.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libluajit-5.1-dev libzip-dev libdeflate-dev liblzma-dev nlohmann-json3-dev
  libssl-dev libcurl4-openssl-dev libpng-dev libjpeg62-turbo-dev
  libfreetype-dev libpixman-1-dev libre2-dev libicu-dev libgmp-dev libboost-dev
)
if ((!CLIENT_ONLY)); then
  # The tests, their oracles and peers, the format check and the benchmarks.
  PACKAGES+=(
    opencc fonts-dejavu-core fonts-wqy-microhei libgtest-dev libgmock-dev libbenchmark-dev python3-websockets
    python3 python3-pil python3-networkx python3-scipy zip unzip xz-utils openssl curl clang-format
  )
  # The word filter benchmark's yardstick (Hyperscan is built for amd64 only).
  if [[ "$(dpkg --print-architecture 2>/dev/null)" == "amd64" ]]; then
    PACKAGES+=(libhyperscan-dev)
  else
    PACKAGES+=(libvectorscan-dev)
  fi
fi
if [[ "$PRESET" == "fuzz" ]]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      echo "setup: installing ${missing[*]} with sudo"
      sudo sh -c "$cmd"
    else
      echo "setup: these Debian packages are missing: ${missing[*]}" >&2
      echo "setup: run this as root, then run the command again:" >&2
      echo "  $cmd" >&2
      exit 1
    fi
  else
    echo "setup: installing ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  fi
fi

CONFIGURE=()
if ((CLIENT_ONLY)); then
  CONFIGURE=(-DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF)
elif [[ "$PRESET" == "default" ]]; then
  CONFIGURE=(-DGAME_BUILD_TESTS=ON -DGAME_BUILD_BENCH=ON)  # back on after a --client setup
fi
cmake --preset "$PRESET" "${CONFIGURE[@]}" >/dev/null
if ((${#TARGETS[@]})); then
  cmake --build --preset "$PRESET" -j "$(nproc)" --target "${TARGETS[@]}"
else
  cmake --build --preset "$PRESET" -j "$(nproc)"
fi
