#!/bin/sh
# `cmake --install` of a build into a throwaway prefix: the program, its launcher entry and its
# icon land in the XDG folders, and the entry starts the installed program with that icon.
set -eu
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/orvessa-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT INT TERM
cmake --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
fail() { echo "install: $*" >&2; exit 1; }
entry="$prefix/share/applications/orvessa.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/orvessa.svg"
[ -x "$prefix/bin/orvessa" ] || fail "no program in bin"
[ -f "$entry" ] || fail "no launcher entry in share/applications"
[ -f "$icon" ] || fail "no icon in share/icons/hicolor"
grep -qx 'Exec=orvessa' "$entry" || fail "the entry does not start orvessa"
grep -qx 'Icon=orvessa' "$entry" || fail "the entry does not name the icon by its file's name"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
"$prefix/bin/orvessa" --help >/dev/null || fail "the installed program does not run"
echo "installed and well formed"
