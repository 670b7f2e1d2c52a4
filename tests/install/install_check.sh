#!/usr/bin/env bash
# The installed program on its own: installs into a temporary prefix, copies the installation
# to another folder and removes the first, starts the copy offscreen on a new store, and prints
# a member list with the copy's libraries. The PDF must carry the Roboto faces. While the copy
# runs, the source tree's assets and the build tree are out of its reach (a mount namespace
# lays empty folders over them).
#   install_check.sh CMAKE SOURCE_DIR BUILD_DIR
set -euo pipefail
cmake_bin=$1
src=$2
build=$3
work=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install check: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH

"$cmake_bin" --install "$build" --prefix "$work/prefix" >/dev/null
"$cmake_bin" --install "$build" --prefix "$work/prefix" --component install_check >/dev/null
cp -a "$work/prefix" "$work/copy"
rm -rf "$work/prefix"
prefix=$work/copy

desktop=$prefix/share/applications/velun-manager.desktop
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx 'Exec=Velun_Manager' "$desktop" || fail "desktop entry does not start Velun_Manager"
grep -qx 'Icon=velun-manager' "$desktop" || fail "desktop entry names no icon"
[ -f "$prefix/share/icons/hicolor/96x96/apps/velun-manager.png" ] || fail "no icon"

# Every library resolves, ours from the copy.
check_libs() {
    local program=$1 libs lib found
    shift
    libs=$(ldd "$prefix/bin/$program")
    if grep -q 'not found' <<<"$libs"; then fail "$program: $(grep 'not found' <<<"$libs")"; fi
    for lib in "$@"; do
        found=$(awk -v lib="$lib" '$1 == lib { print $3 }' <<<"$libs")
        [ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$prefix/lib/$lib")" ] \
            || fail "$program takes $lib from elsewhere: ${found:-nowhere}"
    done
}
check_libs Velun_Manager libApp.so libAppCore.so libAppFormats.so libAppBase.so
check_libs velun_install_check libAppCore.so libAppFormats.so libAppBase.so

# Put before a command, runs it with the source tree's assets and the build tree hidden.
apart=(unshare -m --propagation private bash -c
    'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' _ "$src/assets" "$build")
if ! "${apart[@]}" test ! -e "$src/assets/fonts" 2>/dev/null; then
    echo "install check: no mount namespace here; the copy runs beside the source tree" >&2
    apart=()
fi

# The program starts offscreen and makes its store in a fresh home.
home=$work/home
mkdir -p "$home"
store=$home/Documents/harnwick_manager.sqlite
"${apart[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/Velun_Manager" >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do
    [ -s "$store" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/app.log")"
    sleep 0.1
done
[ -s "$store" ] || fail "the program made no store in $home/Documents"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/app.log")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=

# A member list from that store, printed by the copy's libraries.
pdf=$work/mitglieder.pdf
"${apart[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$prefix/bin/velun_install_check" "$pdf"
fonts=$(pdffonts "$pdf")
for face in Roboto-Regular Roboto-Bold; do
    grep -Eq "\+$face +CID TrueType +Identity-H +yes" <<<"$fonts" || fail "$face not embedded:
$fonts"
done
if grep -q Helvetica <<<"$fonts"; then fail "Helvetica stands in:
$fonts"; fi
pdftotext "$pdf" - | grep -q 'Łukasiewicz' || fail "the member's name is not in the PDF"
echo "install check: $prefix/bin/Velun_Manager started; its member PDF embeds:"
grep Roboto <<<"$fonts"
