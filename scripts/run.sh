#!/usr/bin/env bash
# Installs what is missing (only that step asks for sudo), builds the program into build/ and starts it as the
# calling user: bash scripts/run.sh [velora arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  # Started through sudo: the window and the files it writes belong to the person who asked, not to root.
  echo "run.sh: building and starting VELORA as $SUDO_USER" >&2
  exec sudo -u "$SUDO_USER" -H bash "$0" "$@"
fi
if [ -e build ] && [ ! -w build ]; then
  echo "run.sh: build/ is not writable by $(id -un) (left by an earlier run as root?); fix it with:" >&2
  echo "  sudo chown -R $(id -un): build" >&2
  exit 1
fi
bash scripts/install-deps.sh
TARGET=velora bash scripts/build.sh
exec ./build/velora "$@"
