#!/usr/bin/env bash
# Installs the Debian packages that Tabulon needs, when any is missing. Sourced by run.sh,
# test.sh and fuzz/run.sh.
# What building and running the window needs; ./run.sh installs only these.
tabulon_packages=(cmake g++ make ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev
    libsimdjson-dev libflint-dev libopenblas-dev liblapacke-dev)
# What only the tests, the sanitizer and fuzz builds and the benchmarks need; ./test.sh adds
# them.
# (clang-format: the format check; desktop-file-utils to file: the checks of the desktop files
# and of the Debian package; python3-sympy: the exact benchmark's peer; texlive-latex-base:
# pdflatex compiles the steps' LaTeX.)
tabulon_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang clang-format
    libclang-rt-14-dev python3 python3-numpy python3-sympy desktop-file-utils appstream dpkg-dev
    file shared-mime-info
    libxml2-utils python3-threadpoolctl libopenblas0-pthread texlive-latex-base)

# Installs tabulon_packages and the packages given as arguments.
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
