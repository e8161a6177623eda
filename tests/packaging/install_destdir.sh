#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR: the programs in bin/, the desktop entry and
# icon in share/, the documentation in share/doc/rivev; the installed rivev runs.
#   install_destdir.sh BUILD_DIR
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
fail=0
for f in usr/bin/rivev usr/bin/rivev-console usr/bin/rivev-sim; do
  [ -x "$dest/$f" ] || { echo "FAIL: $f missing or not executable"; fail=1; }
done
for f in usr/share/applications/rivev.desktop usr/share/icons/hicolor/scalable/apps/rivev.svg \
         usr/share/doc/rivev/README.md usr/share/doc/rivev/copyright; do
  [ -f "$dest/$f" ] || { echo "FAIL: $f missing"; fail=1; }
done
grep -q '^Exec=rivev$' "$dest/usr/share/applications/rivev.desktop" || { echo "FAIL: Exec line"; fail=1; }
grep -q '^Icon=rivev$' "$dest/usr/share/applications/rivev.desktop" || { echo "FAIL: Icon line"; fail=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$dest/usr/share/applications/rivev.desktop" || fail=1
fi
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dest/usr/bin/rivev" --version)
[ "$version" = "R-OPT-MOD7 Rudaz E4.05" ] || { echo "FAIL: installed rivev --version: $version"; fail=1; }
exit $fail
