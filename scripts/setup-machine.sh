#!/usr/bin/env bash
# Installs what building and testing marvoc needs, when it is missing. Safe to run often:
# it does nothing on a machine that has everything.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v tmux >/dev/null 2>&1 || need+=(tmux)
command -v od >/dev/null 2>&1 || need+=(coreutils)
command -v python3 >/dev/null 2>&1 || need+=(python3)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# The locale sources: the terminal tests compile an ISO-8859-1 locale of their own from them.
[ -f /usr/share/i18n/charmaps/ISO-8859-1.gz ] || need+=(locales)

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "marvoc needs these packages: ${need[*]} (install them, or run this as root)" >&2
  exit 1
fi
echo "installing: ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${need[@]}"
