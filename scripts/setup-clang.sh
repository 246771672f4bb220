#!/usr/bin/env bash
# Prints the path of a clang++ that builds marvoc: one with std::source_location (C++20) and,
# with --fuzzer, libFuzzer and the address and undefined-behaviour sanitizers. Installs one
# from the distribution when none is there (as root). Messages go to standard error.
#
# Debian 12's default clang (14) has no std::source_location with its libstdc++ 12, so the
# versioned packages are tried first there: clang-16 with libclang-rt-16-dev.
set -euo pipefail

fuzzer=0
[ "${1:-}" = --fuzzer ] && fuzzer=1

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
cat >"$probe/probe.cpp" <<'CPP'
#include <cstddef>
#include <cstdint>
#include <source_location>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) {
  return std::source_location::current().line() > 0 ? 0 : 1;
}
#ifndef FUZZING
int main() { return LLVMFuzzerTestOneInput(nullptr, 0); }
#endif
CPP

works() {
  command -v "$1" >/dev/null 2>&1 || return 1
  if [ "$fuzzer" = 1 ]; then
    "$1" -std=c++20 -DFUZZING -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" \
      -o "$probe/probe" >/dev/null 2>&1
  else
    "$1" -std=c++20 "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 && "$probe/probe"
  fi
}

find_clang() {
  local cxx
  for cxx in clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15; do
    if works "$cxx"; then
      command -v "$cxx"
      return 0
    fi
  done
  return 1
}

# Reports of the fuzz targets name functions and lines only with llvm-symbolizer; without it
# they still work, so failing to install it is no error.
ensure_symbolizer() {
  [ "$fuzzer" = 1 ] || return 0
  command -v llvm-symbolizer >/dev/null 2>&1 && return 0
  command -v llvm-symbolizer-16 >/dev/null 2>&1 && return 0
  [ "$(id -u)" -eq 0 ] || return 0
  echo "installing llvm-symbolizer (llvm-16) for readable fuzzing reports" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends llvm-16 >&2 || true
}

if find_clang; then
  ensure_symbolizer
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "marvoc's clang build needs clang++ 15 or later with libFuzzer (Debian: clang-16 libclang-rt-16-dev); run this as root to install it" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "installing clang (a version with std::source_location and libFuzzer)" >&2
# apt's own lines only when no clang could be had: the build's output stays one line a step.
log=$(mktemp)
trap 'rm -rf "$probe" "$log"' EXIT
apt-get update -q >"$log" 2>&1 || true
for packages in "clang-16 libclang-rt-16-dev" "clang libclang-rt-dev"; do
  # shellcheck disable=SC2086
  if apt-get install -y -q --no-install-recommends $packages >>"$log" 2>&1 && find_clang; then
    ensure_symbolizer
    exit 0
  fi
done
cat "$log" >&2
echo "no clang++ with std::source_location and libFuzzer could be installed" >&2
exit 1
