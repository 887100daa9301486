#!/usr/bin/env bash
# Installs the Debian packages Lumora builds, tests and runs with (with --bench also
# the programs the benchmarks compare with).
# Idempotent: only packages that are missing are installed, so a machine that
# already has everything is not touched and no network is needed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libisal-dev
  libwebp-dev libavif-dev libheif-dev libjxl-dev libtiff-dev liblcms2-dev libxcb1-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev
  qt6-qpa-plugins libgl-dev
  fonts-liberation2
  xvfb xauth x11-apps xdotool
  chromium
  libtiff-tools netpbm giflib-tools libgif-dev
  webp libavif-bin libheif-examples libjxl-tools liblcms2-utils
  imagemagick
  poppler-utils cups-daemon cups-client cups-filters printer-driver-cups-pdf
  exiv2
  libsane-dev libsane1 sane-utils
  xdg-utils desktop-file-utils libglib2.0-bin gsettings-desktop-schemas
)

# The peers bench/compare_tools.sh times lumora-cli against, the reference WMF
# renderer (wmf2gd) of scripts/metafile_agreement.sh and the profiler that shows where a
# benchmark's time goes (perf): only with --bench.
if [ "${1:-}" = "--bench" ]; then
  packages+=(hyperfine libvips-tools graphicsmagick libwmf-bin libjpeg-turbo-progs linux-perf)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "Missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
