# Debian packages the build needs; sourced by the other scripts.
SV_PACKAGES=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  # Window tests measure and draw text with a real face on the offscreen
  # platform; Xvfb shows the windows for a look without a display.
  fonts-dejavu-core xvfb xauth
  # Printing tests: a PDF print queue, and the PDFs read back as text.
  cups printer-driver-cups-pdf poppler-utils)
# The fuzz targets: clang with libFuzzer and its sanitizer runtimes.
SV_PACKAGES+=(clang libclang-rt-14-dev)

install_packages() {
  local missing=()
  for p in "${SV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

build_tree() {  # build_tree DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$(nproc)"
}
