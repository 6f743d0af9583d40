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

# Only what it runs is built, and the tree's other settings are left as they are.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target spoolvault svmatch shipped_tables
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/spoolvault "$@"
fi
echo "SpoolVault is a desktop program and needs a display; showing the command-line match instead."
if [ $# -eq 0 ]; then
  set -- --palette Madeira --number 1000
fi
exec build/tools/svmatch --data build/shipped "$@"
