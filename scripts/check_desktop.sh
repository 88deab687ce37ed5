#!/usr/bin/env bash
# Checks the desktop integration and the Debian package: the desktop entry, the AppStream
# metainfo and the session MIME type pass their validators, and `cpack -G DEB` builds a package
# that holds all of them. Usage: scripts/check_desktop.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
resources=shell/resources

desktop-file-validate "$resources/org.tabulon.Tabulon.desktop"
appstreamcli validate --no-net "$resources/org.tabulon.Tabulon.metainfo.xml"
xmllint --noout "$resources/tabulon-session.xml"

# The MIME type as the desktop's database compiles it: *.tabulon is a Tabulon session.
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir -p "$mime/packages"
cp "$resources/tabulon-session.xml" "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1
grep -qx 'application/x-tabulon-session:\*\.tabulon' "$mime/globs" ||
    { echo "the MIME database has no glob *.tabulon"; exit 1; }

(cd "$build" && cpack -G DEB >/dev/null 2>&1) || { echo "cpack -G DEB failed"; exit 1; }
package=$(ls -t "$build"/tabulon_*.deb | head -n 1)
contents=$(dpkg-deb -c "$package")
for file in usr/bin/tabulon usr/share/applications/org.tabulon.Tabulon.desktop \
    usr/share/metainfo/org.tabulon.Tabulon.metainfo.xml usr/share/mime/packages/tabulon.xml \
    usr/share/icons/hicolor/48x48/apps/tabulon.png usr/share/icons/hicolor/scalable/apps/tabulon.svg; do
    grep -q " \./$file\$" <<<"$contents" || { echo "$package lacks $file"; exit 1; }
done
depends=$(dpkg-deb -f "$package" Depends)
grep -q libqt6widgets6 <<<"$depends" || { echo "$package does not depend on Qt: $depends"; exit 1; }
grep -q qt6-qpa-plugins <<<"$depends" ||
    { echo "$package does not depend on Qt's platform plugins: $depends"; exit 1; }
# Menus show the Name: no version in it.
grep -qx 'Name=Tabulon' "$resources/org.tabulon.Tabulon.desktop" ||
    { echo "the desktop entry's Name is not Tabulon"; exit 1; }
echo "desktop entry, metainfo, MIME type valid; $(basename "$package"): Depends: $depends"
