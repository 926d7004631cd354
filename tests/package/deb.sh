#!/usr/bin/env bash
# The package as a user gets it: `cmake --install` into a scratch prefix lays out every file, and the .deb
# CPack makes unpacks into a scratch root (dpkg -x) where the installed program runs headless to a
# screenshot and the desktop entry and the metainfo pass their validators.
# Usage: deb.sh BUILD_DIR CPACK   (exit 77: a tool it needs is missing)
set -euo pipefail
build=$1
cpack=$2
for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=io.github.mergeduel.mergeduel
fail() { echo "FAIL: $*" >&2; exit 1; }

# The layout of an install, wherever the prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/mergeduel share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/man/man6/mergeduel.6.gz share/doc/mergeduel/LICENSE \
  share/doc/mergeduel/THIRD-PARTY.md; do
  [[ -f "$work/prefix/$f" ]] || fail "cmake --install left out $f"
done
for size in 16 32 48 64 128 256 512; do
  png="$work/prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [[ -f "$png" ]] || fail "no ${size}x${size} icon"
  # The picture's own size, from its header.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "$w $h" == "$size $size" ]] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# The package and what it asks of the system.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/mergeduel_*.deb)
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "section $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libbox2d2 libcairo2 libsqlite3-0 libfontconfig1 \
  libenet7 fontconfig fonts-dejavu-core; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done

# Unpacked, the program starts from where the package put it.
dpkg -x "$deb" "$work/root"
usr="$work/root/usr"
version=$("$usr/bin/mergeduel" --version)
[[ "$version" == "mergeduel $(dpkg-deb -f "$deb" Version)"* ]] || fail "--version says $version"
"$usr/bin/mergeduel" --headless --frames 120 --scene StreamingScene --data-dir "$work/data" \
  --screenshot "$work/shot.png" --log-level warn
[[ $(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "no screenshot"

# The desktop entry names an icon the package holds, and both files pass their validators.
icon=$(sed -n 's/^Icon=//p' "$usr/share/applications/$id.desktop")
[[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "the desktop entry's icon $icon is not installed"
desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml"
zcat "$usr/share/man/man6/mergeduel.6.gz" | grep -q '^\.TH MERGEDUEL 6 ' || fail "no man page in section 6"
echo "ok: $(basename "$deb")"
