#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a desktop needs: the program, the desktop entry, the
# icons, the AppStream file, the man page and the licence files, with both validators.
# Usage: check_install.sh <build> <version> <SPDX licence>
# Exit 77 (skipped) when desktop-file-validate or appstreamcli is missing.
set -euo pipefail
BUILD="$1"
VERSION="$2"
LICENSE="$3"
ID=org.velora.Velora

source "$(dirname "$0")/require_tools.sh"
require_tools desktop-file-validate appstreamcli

PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Width and height of a PNG from its IHDR chunk.
png_size() {
  local -a b
  read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

SHARE="$PREFIX/share"
DESKTOP="$SHARE/applications/$ID.desktop"
METAINFO="$SHARE/metainfo/$ID.metainfo.xml"

[ -x "$PREFIX/bin/velora" ] || fail "bin/velora is missing or not executable"
MAN="$SHARE/man/man1/velora.1.gz"
DOC="$SHARE/doc/velora"
for file in "$DESKTOP" "$METAINFO" "$SHARE/icons/hicolor/scalable/apps/$ID.svg" "$MAN" "$DOC/copyright" \
  "$DOC/changelog.gz"; do
  [ -s "$file" ] || fail "${file#"$PREFIX"/} is missing"
done
for size in 16 24 32 48 64 128 256 512; do
  png="$SHARE/icons/hicolor/${size}x${size}/apps/$ID.png"
  if [ ! -s "$png" ]; then
    fail "icon ${size}x${size} is missing"
  elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
    fail "icon ${size}x${size} is $(png_size "$png")"
  fi
done

desktop-file-validate "$DESKTOP" || fail "desktop-file-validate"
appstreamcli validate --no-net "$METAINFO" || fail "appstreamcli validate"

# The pieces name each other: the desktop entry runs the installed program and shows the installed icon; the
# AppStream file launches the desktop entry; the newest release and the man page carry the program's version.
grep -qx "Exec=velora %F" "$DESKTOP" || fail "desktop entry does not run velora %F"
grep -qx "Icon=$ID" "$DESKTOP" || fail "desktop entry does not name the icon $ID"
grep -qx "GenericName=Chronograph companion" "$DESKTOP" || fail "desktop entry GenericName"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$METAINFO" || fail "metainfo launchable"
grep -q "<release version=\"$VERSION\"" "$METAINFO" || fail "metainfo has no release $VERSION"
zcat "$MAN" | grep -q "\"velora $VERSION\"" || fail "man page is not for velora $VERSION"
zcat "$DOC/changelog.gz" | head -1 | grep -q "^velora ($VERSION) " || fail "changelog does not start at $VERSION"

# The licence, named by one SPDX identifier everywhere.
velora() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PREFIX/bin/velora" "$@"; }
version=$(velora --version)
[ "$(head -1 <<<"$version")" = "velora $VERSION" ] || fail "installed velora --version: $version"
grep -q "^License $LICENSE: " <<<"$version" || fail "velora --version does not name $LICENSE"
grep -q "<project_license>$LICENSE</project_license>" "$METAINFO" || fail "metainfo project_license is not $LICENSE"
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$DOC/copyright" ||
  fail "copyright file is not machine-readable"
grep -qx "License: $LICENSE" "$DOC/copyright" || fail "copyright file does not name $LICENSE"

# The man page names every option the program's help lists, in its synopsis and among its options.
man_source=$(zcat "$MAN")
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' <<<"$man_source")
options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' <<<"$man_source")
for option in $(velora --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  escaped=${option//-/\\-}
  grep -qF -- "$escaped" <<<"$synopsis" || fail "man page synopsis does not name $option"
  grep -qF -- "$escaped" <<<"$options" || fail "man page options do not name $option"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "install tree OK in $PREFIX"
