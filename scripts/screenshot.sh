#!/usr/bin/env bash
# Starts SpoolVault under Xvfb on a scratch copy of the shipped data, matches
# Madeira 1000 through the main window, and saves pictures of the main window
# and the comparison window (docs/main-window.png, docs/compare-window.png
# unless a folder is given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
. scripts/packages.sh
install_packages

# Only what it runs is built, and the tree's other settings are left as they are.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target spoolvault shipped_tables
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1440x900x24" \
  build/spoolvault --data "$scratch/data" --screenshots "$scratch"
cp "$scratch/main.png" "$out/main-window.png"
cp "$scratch/compare.png" "$out/compare-window.png"
echo "saved $out/main-window.png and $out/compare-window.png"
