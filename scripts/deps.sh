#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tabulon need, when any is missing.
# Sourced by run.sh and test.sh.
tabulon_packages=(cmake g++ make ninja-build libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev clang libclang-rt-14-dev
    nlohmann-json3-dev python3 python3-numpy python3-threadpoolctl libopenblas0-pthread)

tabulon_install_missing() {
    local missing=() p
    for p in "${tabulon_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" </dev/null
}
