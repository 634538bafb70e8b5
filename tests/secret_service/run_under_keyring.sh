#!/bin/sh
# Runs a command inside a private D-Bus session whose Secret Service is a freshly unlocked
# keyring in a scratch folder, so that tests never touch the user's own keyring.
# Usage: run_under_keyring.sh COMMAND [ARGUMENT...]
set -eu

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The command may point the XDG folders elsewhere; this names the keyring's own.
export BRENVOLY_KEYRING_SCRATCH="$scratch"
export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The keyring daemon leaves with the session's bus when the command ends.
dbus-run-session -- sh -c 'printf %s TESTPASS | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
  keyring-session "$@"
