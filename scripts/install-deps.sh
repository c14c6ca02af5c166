#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Works as root; uses sudo otherwise.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # a compiler cache: a rebuild, and a second work tree of the same sources, compile only what changed
  ccache
  # a linker several times faster than the default one on the large test programs
  lld
  clang libclang-rt-14-dev
  # the check that every source is C++17 clang accepts reads the compile database with Python
  python3
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the image editor's benchmark saves a long fax beside libtiff's own tiffcp
  libtiff-tools
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libqt6network6 libqt6sql6 libqt6widgets6 libqt6printsupport6 libqt6test6 libgl-dev
  qt6-multimedia-dev
  # Qt Multimedia reads and plays Wave voice messages through GStreamer's wavparse and audio sinks
  gstreamer1.0-plugins-good
  # libraries the programs use
  libtiff-dev libpng-dev libjpeg-dev libhpdf-dev libsqlcipher-dev sqlcipher sqlite3 libcrypto++-dev zlib1g-dev libmuparser-dev
  libtinyxml2-dev libmediainfo-dev xdg-utils
  # the update programs: the update service speaks UDT, update packages are zip archives
  libudt-dev libminizip-dev
  # the image editor reads and writes GIF and JPEG 2000 pages
  libgif-dev libopenjp2-7-dev
  # the conversion agent makes fax pages of PDF and PostScript, and LibreOffice without a window
  # turns office documents, text, HTML and RTF into PDF first
  ghostscript libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
  # the virtual printer is a CUPS queue; its tests run a private CUPS daemon and print with lp
  cups-daemon cups-client
  # reading exported PDF files back in the tests
  poppler-utils
  # a copy-on-write filesystem (btrfs) for the reserve file's full-disk test, where it may mount one
  btrfs-progs
  # fonts for the Chinese user interface
  fonts-wqy-zenhei
  # Qt's own texts (stock buttons, print and file dialogs) in the user-interface language
  qt6-translations-l10n
  # locale for the code-page tests
  locales
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The code-page tests switch to a Chinese locale; make sure it exists.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.gbk$'; then
  $SUDO sh -c 'grep -q "^zh_CN.GBK GBK" /etc/locale.gen 2>/dev/null || echo "zh_CN.GBK GBK" >> /etc/locale.gen'
  $SUDO sh -c 'grep -q "^zh_CN.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "zh_CN.UTF-8 UTF-8" >> /etc/locale.gen'
  $SUDO sh -c 'grep -q "^zh_TW.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "zh_TW.UTF-8 UTF-8" >> /etc/locale.gen'
  $SUDO sh -c 'grep -q "^en_US.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "en_US.UTF-8 UTF-8" >> /etc/locale.gen'
  $SUDO sh -c 'grep -q "^de_DE.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "de_DE.UTF-8 UTF-8" >> /etc/locale.gen'
  $SUDO locale-gen >/dev/null
fi
