#!/usr/bin/env bash
# Installs the Debian packages MOKVART needs to build, run and test.
# With --content it also installs what the content tools in tools/ use (Python imaging); lame and
# python3 are always installed because the audio and end-to-end tests use them. With --fuzz or
# --sanitize it also installs what the checked builds use (clang 14 with libFuzzer and the sanitizers).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libsoil-dev libstb-dev libimgui-dev libmpg123-dev libgtk-3-dev
  zlib1g-dev googletest libgtest-dev lame
  xvfb xauth xdotool x11-utils x11-apps imagemagick python3
  mesa-utils libgl1-mesa-dri
  fonts-dejavu-core
  ffmpeg parallel
)
content=(python3-numpy python3-pil libtinyobjloader-dev)
checked=(clang-14 libclang-rt-14-dev llvm-14)
for group in "$@"; do
  case "$group" in
  --content) packages+=("${content[@]}") ;;
  --fuzz | --sanitize) packages+=("${checked[@]}") ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then SUDO=sudo; else
    echo "error: these packages are missing and installing them needs root: ${missing[*]}" >&2
    echo "       run this script as root or install them with apt-get." >&2
    exit 1
  fi
else SUDO=""; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
