#!/usr/bin/env bash
# The Debian package as `make package` builds it: its name and version are
# the program's, its dependencies were computed from the libraries, it holds
# the programs, program folder, manuals, manual pages, desktop files and
# icons; lintian finds no error, the desktop entry and the AppStream metadata
# it holds validate.
# usage: package_test.sh BUILD_DIR VERSION OUTPUT_DIR
set -euo pipefail
build_dir=$(realpath "$1")
version=$2
out=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out/cpack" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; fail "cpack"; }
deb=$out/cpack/veldra-qx_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$out/cpack")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veldra-qx ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6widgets6 libqt6pdf6 libqt6multimedia6 libqt6charts6 libqt6svg6 libhpdf \
               libpng16-16 libjpeg62-turbo libsqlite3-0 libfontconfig1 libv4l-0; do
  grep -q "\b$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q "libqt6widgets6 (>= " <<<"$depends" || fail "Depends without the versions of dpkg-shlibdeps: $depends"

dpkg-deb -c "$deb" >"$out/contents.txt"
for f in ./usr/bin/veldra-qx ./usr/bin/vqx ./usr/share/veldra-qx/LANGUAGE/English.txt ./usr/share/veldra-qx/OK.wav \
         ./usr/share/veldra-qx/VELDRA_Logo.bmp ./usr/share/veldra-qx/demo/VELDRAQX.INI \
         ./usr/share/veldra-qx/home/VELDRAQX.INI "./usr/share/doc/veldra-qx/VQX Manual English.PDF" \
         ./usr/share/doc/veldra-qx/copyright ./usr/share/doc/veldra-qx/changelog.gz \
         ./usr/share/man/man1/veldra-qx.1.gz ./usr/share/man/man1/vqx.1.gz \
         ./usr/share/applications/example.veldra_gauges.VeldraQX.desktop \
         ./usr/share/metainfo/example.veldra_gauges.VeldraQX.metainfo.xml ./usr/share/mime/packages/veldra-qx.xml \
         ./usr/share/icons/hicolor/16x16/apps/veldra-qx.png ./usr/share/icons/hicolor/256x256/apps/veldra-qx.png \
         ./usr/share/icons/hicolor/48x48/mimetypes/application-x-veldra-tool-image.png \
         ./usr/share/bash-completion/completions/vqx; do
  grep -qF " $f" "$out/contents.txt" || fail "the package lacks $f"
done
if grep -E ' \./usr/(local|lib)/| \./usr/bin/[^vq]' "$out/contents.txt"; then fail "files out of place"; fi

dpkg-deb -x "$deb" "$out/tree"
tree=$out/tree/usr/share
# The icons are pictures of their size.
for size in 16 48 256; do
  file "$tree/icons/hicolor/${size}x${size}/apps/veldra-qx.png" | grep -q "$size x $size" || fail "icon of size $size"
done
# One version everywhere: the programs, the changelog, the metainfo release.
[ "$(gzip -dc "$out/tree/usr/share/doc/veldra-qx/changelog.gz" | head -1)" = "veldra-qx ($version) stable; urgency=medium" ] \
  || fail "the changelog's first entry is not version $version"
grep -q "<release version=\"$version\"" "$tree/metainfo/example.veldra_gauges.VeldraQX.metainfo.xml" \
  || fail "the metainfo has no release $version"
grep -q "^Exec=veldra-qx --user-home %f$" "$tree/applications/example.veldra_gauges.VeldraQX.desktop" \
  || fail "the desktop entry does not start the program with its home folder and the file"

desktop-file-validate "$tree/applications/example.veldra_gauges.VeldraQX.desktop" >"$out/desktop-file-validate.txt" 2>&1 \
  || { cat "$out/desktop-file-validate.txt"; fail "desktop-file-validate"; }
[ ! -s "$out/desktop-file-validate.txt" ] || { cat "$out/desktop-file-validate.txt"; fail "desktop-file-validate has remarks"; }
appstreamcli validate --no-net "$tree/metainfo/example.veldra_gauges.VeldraQX.metainfo.xml" >"$out/appstreamcli.txt" 2>&1 \
  || { cat "$out/appstreamcli.txt"; fail "appstreamcli validate"; }
# The shared MIME database takes the type: *.CRY and *.cry are tool images.
mkdir -p "$out/mime/packages"
cp "$tree/mime/packages/veldra-qx.xml" "$out/mime/packages/"
update-mime-database "$out/mime" >/dev/null 2>&1 || fail "update-mime-database refuses veldra-qx.xml"
grep -q "application/x-veldra-tool-image:\*\.cry" "$out/mime/globs2" || fail "no glob for *.cry: $(cat "$out/mime/globs2")"
grep -q "application/x-veldra-tool-image:\*\.CRY:cs" "$out/mime/globs2" || fail "no glob for *.CRY"

lintian --fail-on error --display-info "$deb" >"$out/lintian.txt" 2>&1 || { cat "$out/lintian.txt"; fail "lintian"; }
if grep '^E: ' "$out/lintian.txt"; then fail "lintian reports errors"; fi
echo "package $(basename "$deb"): all checks passed"
cat "$out/lintian.txt"
