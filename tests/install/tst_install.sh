#!/usr/bin/env bash
# tst_install.sh <program> <build folder> <version>
# Starts the built program without a display (help, version, mistakes), then
# installs the build into a temporary prefix and checks the tree: the program
# with its catalogue, the launcher, the desktop entry, the icons, the file
# type of saved CDs and the AppStream data, each as the desktop tools read it.
set -uo pipefail
program=$1 build=$2 version=$3
failures=0 passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; passes=$((passes + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# No display at all: what a terminal without a desktop gives.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

headless "$program" --help >"$tmp/out" 2>"$tmp/err"
check "--help exits 0 without a display" test $? -eq 0
check "--help prints the usage" grep -q -- "--catalogue <folder>" "$tmp/out"
headless "$program" --help-all >"$tmp/out" 2>"$tmp/err"
check "--help-all exits 0 without a display" test $? -eq 0
check "--help-all prints the toolkit's options too" grep -q -- "-platform <name" "$tmp/out"
headless "$program" --version >"$tmp/out" 2>"$tmp/err"
check "--version exits 0 without a display" test $? -eq 0
check "--version prints name and version" grep -qx "Lorvo Client $version" "$tmp/out"
headless "$program" --bogus >"$tmp/out" 2>"$tmp/err"
check "an unknown option exits 1" test $? -eq 1
check "an unknown option is named" grep -q "bogus" "$tmp/err"
headless "$program" --catalogue "$tmp/nowhere" >"$tmp/out" 2>"$tmp/err"
check "a missing catalogue folder exits 1" test $? -eq 1
check "a missing catalogue folder is named" grep -q "nowhere" "$tmp/err"
headless "$program" >"$tmp/out" 2>"$tmp/err"
check "no display: exits 1" test $? -eq 1
check "no display: says how to start headless" grep -q "xvfb-run -a" "$tmp/err"
# A display that is named but cannot be reached (a stale remote session).
env -u WAYLAND_DISPLAY DISPLAY=:65001 QT_QPA_PLATFORM=xcb "$program" >"$tmp/out" 2>"$tmp/err"
check "unreachable display: exits 1, no abort" test $? -eq 1
check "unreachable display: one line" test "$(wc -l <"$tmp/err")" -eq 1
check "unreachable display: names it" grep -q 'cannot open the window on the display ":65001"' "$tmp/err"

prefix="$tmp/prefix"
if cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  pass "cmake --install"
else
  fail "cmake --install"; cat "$tmp/install.log"
fi
app="$prefix/lib/lorvo-client"
for f in lorvo-client Main.scl Category.scl Melody.scl info.txt Remarks.rtf NoPic.jpg; do
  check "installed $f beside the program" test -f "$app/$f"
done
check "no test or tool programs installed" test -z "$(find "$app" -name 'tst_*' -o -name 'lorvo-catmaker')"
check "launcher on the PATH leads to the program" \
  test "$(readlink -f "$prefix/bin/lorvo-client")" = "$(readlink -f "$app/lorvo-client")"
"$prefix/bin/lorvo-client" --version >"$tmp/out" 2>&1
check "the launcher starts the program" grep -qx "Lorvo Client $version" "$tmp/out"

desktop="$prefix/share/applications/com.lorvo.Client.desktop"
check "desktop entry installed" test -f "$desktop"
check "desktop entry valid" desktop-file-validate "$desktop"
check "desktop entry opens saved CDs" grep -qx "MimeType=application/x-lorvo-saved-cd;" "$desktop"
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
  check "icon $size" test -s "$prefix/share/icons/hicolor/$size/apps/com.lorvo.Client.png"
done
check "scalable icon" test -s "$prefix/share/icons/hicolor/scalable/apps/com.lorvo.Client.svg"
metainfo="$prefix/share/metainfo/com.lorvo.Client.metainfo.xml"
check "AppStream data valid" appstreamcli validate --no-net "$metainfo"

mime="$prefix/share/mime"
check "file type installed" test -f "$mime/packages/com.lorvo.Client.xml"
if update-mime-database "$mime" >"$tmp/mime.log" 2>&1; then
  pass "file type accepted by update-mime-database"
else
  fail "file type accepted by update-mime-database"; cat "$tmp/mime.log"
fi
check "*.lrv is a saved CD" grep -q "application/x-lorvo-saved-cd:\*\.lrv" "$mime/globs2"
check "the first line tells a saved CD" grep -qa "Lorvo Professional 2.20 or higher" "$mime/magic"
# Cameras name their preview videos *.lrv too: content decides, and a video
# whose first bytes nobody knows stays a video.
mkdir -p "$tmp/typed" "$tmp/xdg-home"
printf 'Lorvo Professional 2.20 or higher\r\n' >"$tmp/typed/cd.lrv"
printf '\0\0\0\030ftypmp42\0\0\0\0mp42isom' >"$tmp/typed/video.lrv"
printf '\0\0\0\030ftypavc1\0\0\0\0avc1' >"$tmp/typed/camera.lrv"
content_type() {
  XDG_DATA_HOME="$tmp/xdg-home" XDG_DATA_DIRS="$prefix/share:/usr/share" gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
check "a saved CD is a saved CD" test "$(content_type "$tmp/typed/cd.lrv")" = application/x-lorvo-saved-cd
check "a camera's video stays a video" test "$(content_type "$tmp/typed/video.lrv")" = video/mp4
check "an unknown video brand stays a video" test "$(content_type "$tmp/typed/camera.lrv")" = video/mp4

check "manual page installed" test -s "$prefix/share/man/man1/lorvo-client.1.gz"
check "manual page lists the options" sh -c "gzip -dc '$prefix/share/man/man1/lorvo-client.1.gz' | grep -q 'catalogue'"
check "copyright installed" test -s "$prefix/share/doc/lorvo-client/copyright"
check "changelog names this version" \
  sh -c "gzip -dc '$prefix/share/doc/lorvo-client/changelog.gz' | head -1 | grep -qF '($version)'"

echo "$passes passed, $failures failed"
test "$failures" -eq 0
