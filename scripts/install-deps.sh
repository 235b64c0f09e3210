#!/usr/bin/env bash
# Installs the Debian packages Tarvex builds and tests with, only those that are missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ libclang-19-dev libclang-cpp19-dev llvm-19-dev llvm-19-tools clang-19
      libpcre2-dev libgtest-dev libbenchmark-dev python3 libclang-rt-19-dev)
optional=(ccache lld libmimalloc-dev)
missing=()
for p in "${pkgs[@]}" "${optional[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
