#!/usr/bin/env bash
# Builds the program for release with its demo catalogue, makes the Debian
# package (build/package/lorvo-client_<version>_<arch>.deb) and checks it:
# its files, its dependencies, its desktop data, and that the program in it
# starts (--version, no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVO_BUILD_TESTS=OFF -DLORVO_BUILD_BENCH=OFF
# One compiler per core; LORVO_JOBS sets another number.
cmake --build build/package -j "${LORVO_JOBS:-$(nproc)}"
(cd build/package && cpack -G DEB)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
deb=$(ls build/package/lorvo-client_"$version"_*.deb)
echo "Checking $deb"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -c "$deb" | awk '{ path = $6; if ($7 == "->") path = path " -> " $8; print path }' | sort >"$tmp/files"
expected=(
  "./usr/bin/lorvo-client -> ../lib/lorvo-client/lorvo-client"
  ./usr/lib/lorvo-client/lorvo-client
  ./usr/lib/lorvo-client/Main.scl
  ./usr/lib/lorvo-client/Category.scl
  ./usr/lib/lorvo-client/Melody.scl
  ./usr/lib/lorvo-client/info.txt
  ./usr/lib/lorvo-client/Remarks.rtf
  ./usr/lib/lorvo-client/NoPic.jpg
  ./usr/share/applications/com.lorvo.Client.desktop
  ./usr/share/metainfo/com.lorvo.Client.metainfo.xml
  ./usr/share/mime/packages/com.lorvo.Client.xml
  ./usr/share/man/man1/lorvo-client.1.gz
  ./usr/share/doc/lorvo-client/copyright
  ./usr/share/doc/lorvo-client/changelog.gz
  ./usr/share/icons/hicolor/scalable/apps/com.lorvo.Client.svg
)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/com.lorvo.Client.png")
done
status=0
for f in "${expected[@]}"; do
  grep -qxF -- "$f" "$tmp/files" || { echo "missing from the package: $f"; status=1; }
done
# Nothing else than the program, its catalogue (pictures included) and the desktop data.
unexpected=$(grep -v -e '/$' -e '^\./usr/lib/lorvo-client/[0-9]*\.jpg$' "$tmp/files" | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
if [ -n "$unexpected" ]; then
  echo "unexpected in the package:"; echo "$unexpected"; status=1
fi
pictures=$(grep -c '^\./usr/lib/lorvo-client/[0-9]*\.jpg$' "$tmp/files" || true)
[ "$pictures" -gt 0 ] || { echo "no title pictures in the package"; status=1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libjpeg62-turbo; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; status=1; }
done

dpkg-deb -x "$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/com.lorvo.Client.desktop" || status=1
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/com.lorvo.Client.metainfo.xml" || status=1
# Debian's own checks: no error and no warning.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || { echo "lintian finds faults in the package"; status=1; }
got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tmp/root/usr/bin/lorvo-client" --version)
[ "$got" = "Lorvo Client $version" ] || { echo "the packaged program says: $got"; status=1; }

# As root (CI, a fresh Debian), the package is installed for real: its
# dependencies must resolve from the archive, the program must run from the
# menu's command and stay up, and removal must leave nothing.
installed=no
if [ "$status" -eq 0 ] && [ "$(id -u)" -eq 0 ] && ! dpkg -s lorvo-client >/dev/null 2>&1; then
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$PWD/$deb" >"$tmp/install.log" 2>&1; then
    installed=yes
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM lorvo-client --version)
    [ "$got" = "Lorvo Client $version" ] || { echo "the installed program says: $got"; status=1; }
    # Started from the menu's command, headless: it must still be running after 5 s.
    exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/com.lorvo.Client.desktop | sed 's/ %[fFuU]//')
    XDG_RUNTIME_DIR=$tmp QT_QPA_PLATFORM=offscreen timeout 5 $exec_line >"$tmp/run.log" 2>&1 && rc=0 || rc=$?
    if [ "$rc" -ne 124 ]; then
      echo "the installed program ended early (exit $rc):"; cat "$tmp/run.log"; status=1
    fi
    # Saved CDs and a camera's preview videos share the extension: the
    # desktop tells them apart by content.
    mkdir -p "$tmp/typed" "$tmp/xdg-home"
    printf 'Lorvo Professional 2.20 or higher\r\n' >"$tmp/typed/cd.lrv"
    printf '\0\0\0\030ftypmp42\0\0\0\0mp42isom' >"$tmp/typed/video.lrv"
    printf '\0\0\0\030ftypavc1\0\0\0\0avc1' >"$tmp/typed/camera.lrv"
    for pair in cd.lrv=application/x-lorvo-saved-cd video.lrv=video/mp4 camera.lrv=video/mp4; do
      type=$(XDG_DATA_HOME="$tmp/xdg-home" gio info -a standard::content-type "$tmp/typed/${pair%%=*}" |
             sed -n 's/^ *standard::content-type: //p')
      [ "$type" = "${pair#*=}" ] || { echo "${pair%%=*} is taken for $type, not ${pair#*=}"; status=1; }
    done
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq lorvo-client >/dev/null 2>&1 || { echo "removal failed"; status=1; }
    [ ! -e /usr/lib/lorvo-client ] || { echo "removal left /usr/lib/lorvo-client"; status=1; }
  else
    cat "$tmp/install.log"; echo "the package does not install"; status=1
  fi
fi

if [ "$status" -eq 0 ]; then
  echo "Package checked (installed and removed: $installed): $(wc -l <"$tmp/files") entries, $pictures pictures; Depends: $depends"
fi
exit "$status"
