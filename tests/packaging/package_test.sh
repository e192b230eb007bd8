#!/usr/bin/env bash
# Builds the Debian package from the build folder with cpack and checks it:
# its name, its files, its control fields and computed dependencies, what
# lintian, desktop-file-validate and appstreamcli say of it, and that the
# program in it starts (offscreen) from the unpacked files. Nothing is
# installed on the machine.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
deb="$work/tolvan_${version}-1_${arch}.deb"
# The package is made in this test's own folder from its own copy of what
# the build installs: cpack on the build folder would build its preinstall
# step there and read files that another build or package run of the same
# folder may be rewriting at that moment.
cp "$build/CPackConfig.cmake" "$work/CPackConfig.cmake"
components=$(sed -n 's/^set(CPACK_COMPONENTS_ALL "\(.*\)")$/\1/p' "$work/CPackConfig.cmake" | tr ';' ' ')
[ -n "$components" ] || fail "the package configuration names no components"
for component in $components; do
  DESTDIR="$work/stage" cmake --install "$build" --prefix /usr --strip --component "$component" \
    >>"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the build did not install"; }
done
cat >"$work/package.cmake" <<CONFIG
include("$work/CPackConfig.cmake")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES "$work/stage;.")
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_COMPONENTS_ALL "")
CONFIG
cpack -G DEB --config "$work/package.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack did not build the package"; }
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

# The files, and nothing else: the program and its two modules, its icons,
# desktop entry, AppStream metadata, manual page, and Debian's own documents.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
sed "s/MULTIARCH/$multiarch/" <<'LIST' | sort >"$work/wanted"
./usr/bin/tolvan
./usr/lib/MULTIARCH/tolvan/tolvan-printer.so
./usr/lib/MULTIARCH/tolvan/tolvan-spreadsheet.so
./usr/share/applications/tolvan.desktop
./usr/share/doc/tolvan/changelog.Debian.gz
./usr/share/doc/tolvan/copyright
./usr/share/icons/hicolor/128x128/apps/tolvan.png
./usr/share/icons/hicolor/16x16/apps/tolvan.png
./usr/share/icons/hicolor/24x24/apps/tolvan.png
./usr/share/icons/hicolor/256x256/apps/tolvan.png
./usr/share/icons/hicolor/32x32/apps/tolvan.png
./usr/share/icons/hicolor/48x48/apps/tolvan.png
./usr/share/icons/hicolor/64x64/apps/tolvan.png
./usr/share/icons/hicolor/scalable/apps/tolvan.svg
./usr/share/lintian/overrides/tolvan
./usr/share/man/man1/tolvan.1.gz
./usr/share/metainfo/es.tolvan.tolvan.metainfo.xml
LIST
diff -u "$work/wanted" "$work/files" || fail "the package's files differ from those above"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tolvan ] || fail "Package: $(field Package)"
[ "$(field Version)" = "${version}-1" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = misc ] || fail "Section: $(field Section)"
# Computed by dpkg-shlibdeps from the libraries of the program and of its
# modules (CUPS, Qt's print support and libgsf come from these), with
# versions, besides the two that no library shows.
depends=$(field Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libgsf-1-114 libcups2 \
           qt6-qpa-plugins fonts-liberation; do
  grep -Fqx "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
grep -Eq 'libqt6widgets6 \(>= [0-9.]+\)' <<<"$depends" || fail "Depends has no computed version: $depends"
# Read whole first: a reader that stops early (head, grep -q) would end the
# writer with SIGPIPE, which pipefail takes for a failure.
description=$(field Description)
[ -n "$(head -1 <<<"$description")" ] || fail "no synopsis"
# The description names every kind of file the program reads.
for kind in "norma 19" "norma 58" "SEPA"; do
  grep -Fq "$kind" <<<"$(tr '\n' ' ' <<<"$description")" || fail "the description does not name $kind"
done

# Debian's checker: no error and no warning (information and pedantic notes
# are only shown).
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v 'running with root privileges' \
  || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/tolvan.desktop" || fail "desktop entry"
appstreamcli validate-tree --no-net "$work/root" || fail "AppStream metadata"
grep -q '^Comment\[es\]=' "$work/root/usr/share/applications/tolvan.desktop" || fail "no Spanish comment"
# The file manager offers the program under "Open with" for text and XML
# files and starts it with the file; it never makes itself the default.
grep -qx 'Exec=tolvan %f' "$work/root/usr/share/applications/tolvan.desktop" || fail "Exec does not take the file"
grep -qx 'MimeType=text/plain;application/xml;' "$work/root/usr/share/applications/tolvan.desktop" \
  || fail "MimeType lacks text/plain and application/xml"
[ -z "$(find "$work/root" -name 'mimeapps.list' -o -name 'defaults.list')" ] || fail "the package sets default applications"

# Each icon is of the size its folder says, and the scalable one is an SVG
# picture of the same 32-unit grid.
for size in 16 24 32 48 64 128 256; do
  icon="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/tolvan.png"
  got=$(/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); print("%dx%d %s" % (im.size + (im.format,)))' "$icon") \
    || fail "cannot read $icon"
  [ "$got" = "${size}x${size} PNG" ] || fail "$icon is $got"
done
/usr/bin/python3 - "$work/root/usr/share/icons/hicolor/scalable/apps/tolvan.svg" <<'PY' || fail "the scalable icon is no SVG picture"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
assert root.get("viewBox") == "0 0 32 32", root.get("viewBox")
assert len(root.findall(".//{http://www.w3.org/2000/svg}polygon")) == 1
PY

# The modules the program loads at its first print run and first conversion:
# where the program looks for them from its own folder, and with every
# library they need there.
# (the folder is held as a UTF-16 text, beside the program's own folder).
grep -qx "/../lib/$multiarch/tolvan" <(strings -el "$work/root/usr/bin/tolvan") \
  || fail "the program does not look for its modules in usr/lib/$multiarch/tolvan"
for module in tolvan-printer.so tolvan-spreadsheet.so; do
  missing=$(ldd "$work/root/usr/lib/$multiarch/tolvan/$module" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$module needs libraries that are not there: $missing"
done

# The unpacked program starts and waits in its window until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" timeout 3 "$work/root/usr/bin/tolvan" >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the packaged program ended by itself with status $status"
# The unpacked program converts and prints through the modules it was
# packaged with, as a user drives it (see tests/ui/real_program_test.sh).
status=0
bash "$(dirname "$0")/../ui/real_program_test.sh" "$work/root/usr/bin/tolvan" "$version" >"$work/real.log" 2>&1 || status=$?
if [ "$status" -eq 77 ]; then
  echo "not driven: $(tail -1 "$work/real.log")"
elif [ "$status" -ne 0 ]; then
  cat "$work/real.log"
  fail "the unpacked program did not convert and print through its modules"
fi
echo "package $(basename "$deb") checked"
