#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build, unpacked into a temporary
# folder (dpkg-deb -x, no root needed), then the installed velumo-cli reads the installed sample
# sheets with the installed engine, from a working folder where nothing else could be found.
set -euo pipefail
build="$1"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$tmp"/out/*.deb)"
dpkg-deb -x "$deb" "$tmp/root"
usr="$tmp/root/usr"

for f in bin/velumo bin/velumo-cli bin/velumo-forms lib/velumo/bubblescope; do
  [ -x "$usr/$f" ] || fail "missing program $f"
done
for f in share/applications/org.velumo.Velumo.desktop share/metainfo/org.velumo.Velumo.metainfo.xml \
         share/icons/hicolor/scalable/apps/velumo.svg share/icons/hicolor/256x256/apps/velumo.png \
         share/icons/hicolor/48x48/apps/velumo.png share/doc/velumo/copyright share/man/man1/velumo-cli.1.gz; do
  [ -f "$usr/$f" ] || fail "missing file $f"
done

# Dependencies come from the binaries' shared libraries, not only from the hand-written Qt modules.
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6core6 libopencv-core406 libzxing2 qml6-module-qtquick-controls; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

desktop-file-validate "$usr/share/applications/org.velumo.Velumo.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/org.velumo.Velumo.metainfo.xml" >/dev/null

# "Test Klasörü": the sample sheets beside the program, at ../share/velumo/samples.
samples="$usr/bin/../share/velumo/samples"
count="$(find "$samples" -maxdepth 1 \( -name '*.jpg' -o -name '*.png' \) | wc -l)"
[ "$count" -ge 5 ] || fail "only $count sample sheets installed"

mkdir "$tmp/work"
cd "$tmp/work"
"$usr/bin/velumo-cli" scan "$samples" --format jsonl --out part.jsonl 2>"$tmp/scan.log" || { cat "$tmp/scan.log" >&2; fail "scan"; }
lines="$(grep -c . part.jsonl)"
[ "$lines" -eq "$count" ] || fail "$lines lines for $count sheets"
# The engine marks its readings; the on-device reader (no engine found) would not.
engine="$(grep -c '"engineNote":"OpenCV' part.jsonl || true)"
[ "$engine" -eq "$count" ] || fail "only $engine of $count sheets were read by the installed engine"
"$usr/bin/velumo-cli" merge part.jsonl --out sonuc.csv 2>"$tmp/merge.log" || { cat "$tmp/merge.log" >&2; fail "merge"; }
[ "$(grep -c . sonuc.csv)" -eq $((count + 1)) ] || fail "merged CSV rows"
echo "ok: $count sheets read by the installed engine; $(du -h "$deb" | cut -f1) package"
