#!/usr/bin/env bash
# Builds SpoolVault and its shipped tables, then starts the desktop program
# (on the per-user data folder, or `--data DIR`). On a machine without a
# display it says so and shows the command-line match instead (Madeira 1000
# unless other svmatch arguments are given), e.g.:
#   bash scripts/run.sh --palette DMC --number 321
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages

build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCH=OFF
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/spoolvault "$@"
fi
echo "SpoolVault is a desktop program and needs a display; showing the command-line match instead."
if [ $# -eq 0 ]; then
  set -- --palette Madeira --number 1000
fi
exec build/tools/svmatch --data build/shipped "$@"
