#!/usr/bin/env bash
# The installed program on its own: installs into a temporary prefix, copies the installation
# to another folder and removes the first, starts the copy offscreen on a new store, and prints
# a member list with the copy's libraries. The PDF must carry the Roboto faces. While the copy
# runs, the source tree's assets and the build tree are out of its reach (a mount namespace
# lays empty folders over them). What a packager ships is checked too: square icons, a desktop
# entry that desktop-file-validate accepts, the program's libraries in a folder of their own,
# the fonts' licence.
#   install_check.sh CMAKE SOURCE_DIR BUILD_DIR LIBDIR PRIVATE_LIBDIR
set -euo pipefail
cmake_bin=$1
src=$2
build=$3
libdir=$4
private_libdir=$5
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
grep -qx 'StartupWMClass=Velun Manager' "$desktop" || fail "desktop entry names no window class"
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    fail "desktop-file-validate: $out"
fi

# A square icon in every size it is installed in, the picture as large as its folder says.
icons=$prefix/share/icons/hicolor
for size in 48 64 128 256; do
    icon=$icons/${size}x$size/apps/velun-manager.png
    [ -f "$icon" ] || fail "no $size px icon"
    # The PNG header holds width and height as 32-bit numbers at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
    [ "$dims" = "${size}x$size" ] || fail "the $size px icon is $dims"
done
grep -q '<svg' "$icons/scalable/apps/velun-manager.svg" || fail "no scalable icon"
if found=$(find "$icons" -name 'velun-manager.*' ! -path '*/48x48/*' ! -path '*/64x64/*' ! -path '*/128x128/*' \
    ! -path '*/256x256/*' ! -path '*/scalable/*') && [ -n "$found" ]; then
    fail "icons where none belong: $found"
fi

# The fonts' licence travels with them.
doc=$prefix/share/doc/velun-manager
cmp -s "$doc/LICENSE-Apache-2.0.txt" "$src/assets/fonts/LICENSE-Apache-2.0.txt" || fail "no font licence in $doc"
grep -q 'Apache License, Version 2.0' "$doc/LICENSE-Apache-2.0.txt" || fail "the licence text is not the Apache License 2.0"
grep -q 'Roboto' "$doc/NOTICE.fonts.txt" || fail "no notice naming the fonts in $doc"

# The program's libraries are in a folder of their own, none in the system's library folder.
for dir in "$prefix/$libdir" "$prefix/lib"; do
    if stray=$(find "$dir" -maxdepth 1 -name 'libApp*' 2>/dev/null) && [ -n "$stray" ]; then
        fail "libraries of the program in $dir: $stray"
    fi
done

# Every library resolves, ours from the copy's private folder.
check_libs() {
    local program=$1 libs lib found
    shift
    libs=$(ldd "$prefix/bin/$program")
    if grep -q 'not found' <<<"$libs"; then fail "$program: $(grep 'not found' <<<"$libs")"; fi
    for lib in "$@"; do
        found=$(awk -v lib="$lib" '$1 == lib { print $3 }' <<<"$libs")
        [ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$prefix/$private_libdir/$lib")" ] \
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
