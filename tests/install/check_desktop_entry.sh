#!/usr/bin/env bash
# The desktop entry must validate without a single error, warning or hint, or menus may hide or misfile it.
# Usage: check_desktop_entry.sh FILE. Exits 77 (skipped) where desktop-file-validate is not installed.
set -euo pipefail
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is not installed (scripts/setup installs it); skipped"
  exit 77
fi
out="$(desktop-file-validate "$1" 2>&1)" || { echo "$out" >&2; exit 1; }
if [ -n "$out" ]; then
  echo "$out" >&2
  exit 1
fi
echo "$1 validates cleanly"
