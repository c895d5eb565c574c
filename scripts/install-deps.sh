#!/usr/bin/env bash
# Installs every Debian package Plenova needs to build, run, test and benchmark
# (with --run: only what building and running the program needs).
# These lists are the one place that names the project's dependencies.
# Does nothing when everything is present. Without root and with packages
# missing, it names them and says how to install them.
set -euo pipefail

run_packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # libraries
  qt6-base-dev qt6-qpa-plugins shared-mime-info fonts-dejavu-core libpcre2-dev libboost-locale-dev libudev-dev
  libmtp-dev libgphoto2-dev zlib1g-dev
  # the icon's PNG sizes, the manual page and completions made from --help
  librsvg2-bin python3
  # message catalogues of the interface's languages (msgfmt, xgettext), and
  # Qt's own texts (its dialogs' buttons) in those languages
  gettext qt6-translations-l10n
)
packages=(
  "${run_packages[@]}"
  clang clang-format libclang-rt-14-dev
  # the desktop's tools the registration and the package are checked with
  desktop-file-utils libglib2.0-bin appstream dpkg-dev lintian man-db
  # tests and micro-benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev tzdata locales xvfb xauth
  # a certificate for the update check's HTTPS test server; a private
  # session bus for the file manager's and the desktop portal's stand-ins
  openssl dbus-daemon
  # NTFS fixtures and their independent oracle
  ntfs-3g fuse3 attr sleuthkit
  # peer tools and measuring for the benchmarks
  coreutils gdu ncdu hyperfine time python3 qdirstat
)

# A locale with a decimal comma, for the tests of number parsing.
comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [ "$(id -u)" -eq 0 ] || { echo "note: de_DE.UTF-8 is not generated; one filter test is skipped" >&2; return 0; }
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
}

if [ "${1:-}" = "--run" ]; then packages=("${run_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  comma_locale
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Plenova needs these Debian packages, which are not installed:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
comma_locale
