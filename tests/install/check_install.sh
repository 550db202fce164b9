#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed program there: it must find its asset tree
# and voice packs under share/crayonzoo, and the desktop entry and icon must be where desktops look.
# Usage: check_install.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build="$1"
prefix="$2/prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/crayonzoo share/applications/crayonzoo.desktop share/icons/hicolor/256x256/apps/crayonzoo.png \
         share/crayonzoo/assets/misc/icon.png share/crayonzoo/packs/index.json; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
grep -qx 'Exec=crayonzoo' "$prefix/share/applications/crayonzoo.desktop"
grep -qx 'Icon=crayonzoo' "$prefix/share/applications/crayonzoo.desktop"

# Run from elsewhere, so nothing is found through the current folder: the phone's start (the logo and its sound)
# and the desktop kind's (straight to the menu and its music). Verbose, because a sound the game cannot find is a
# debug line.
for kind in android desktop; do
  log="$2/installed-run-$kind.log"
  (cd / && ASAN_OPTIONS=detect_leaks=0 "$prefix/bin/crayonzoo" --headless --frames 300 --window 640x360 \
     --data-dir "$2/installed-data-$kind" --seed 7 --system "$kind" --verbose) >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
  if grep -E 'no asset tree|CANT FIND FILE|CANT CREATE STREAM|no sound asset named|sprite load error|no pack source' \
       "$log" >&2; then
    echo "($kind start, whole log in $log)" >&2
    exit 1
  fi
  grep -q 'scene: ' "$log" || { echo "the installed game reached no scene:" >&2; cat "$log" >&2; exit 1; }
done
grep -q 'scene: rm_menu' "$2/installed-run-desktop.log" || { echo "the desktop start reached no menu" >&2; exit 1; }
echo "installed and started from $prefix"
