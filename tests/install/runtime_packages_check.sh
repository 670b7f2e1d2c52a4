#!/usr/bin/env bash
# The README's run-time packages are all an installation needs: every library that the
# installed program and its own libraries link (ELF NEEDED, where ldd finds it) belongs to a
# Debian package the list names or that a named one depends on (Depends and Pre-Depends,
# followed through the dependencies' own). A library that comes only with a recommended
# package is missing on an install with --no-install-recommends.
#   runtime_packages_check.sh CMAKE SOURCE_DIR BUILD_DIR
set -euo pipefail
cmake_bin=$1
src=$2
build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "runtime packages check: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH

# The words of the "apt-get install" command below "Run-time packages" in the README.
listed=$(awk '/^Run-time packages/ { on = 1; next }
    on && /apt-get install/ { grab = 1 }
    grab { print; if ($0 !~ /\\$/) exit }' "$src/README.md" \
    | tr -s ' \\' '\n\n' | sed 's/:.*//' | grep -E '^[a-z0-9][a-z0-9.+-]+$' | grep -vxE 'apt-get|install' | sort -u)
[ -n "$listed" ] || fail "no run-time package list in $src/README.md"

# Everything the named packages bring, as apt installs it without recommendations.
declare -A wanted=()
queue=($listed)
while [ ${#queue[@]} -gt 0 ]; do
    pkg=${queue[0]}
    queue=("${queue[@]:1}")
    [ -n "${wanted[$pkg]:-}" ] && continue
    wanted[$pkg]=1
    deps=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$pkg" 2>/dev/null) \
        || fail "the README names $pkg, which is not installed here (scripts/setup installs it)"
    # "a (>= 1) | b, c:any" -> a b c: any alternative may be the one installed.
    for dep in $(tr ',|' '\n\n' <<<"$deps" | sed -e 's/(.*)//' -e 's/:.*//' -e 's/ //g' | grep -v '^$'); do
        [ -z "${wanted[$dep]:-}" ] && queue+=("$dep")
    done
done

"$cmake_bin" --install "$build" --prefix "$work/prefix" >/dev/null
missing=()
checked=0
declare -A owners=()
while IFS= read -r elf; do
    needed=$(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    resolved=$(ldd "$elf")
    for soname in $needed; do
        # "libz.so.1 => /lib/.../libz.so.1 (0x...)"; the loader stands as "/lib64/ld-linux-....so.2 (0x...)".
        path=$(awk -v lib="$soname" '$1 == lib && $2 == "=>" { print $3 } $1 ~ "/" lib "$" { print $1 }' <<<"$resolved")
        [ -n "$path" ] && [ "$path" != "not" ] || fail "$elf: $soname is not found"
        case $(realpath "$path") in "$work"/*) continue ;; esac # the program's own
        checked=$((checked + 1))
        owner=${owners[$soname]:-}
        if [ -z "$owner" ]; then
            for candidate in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
                owner=$(dpkg -S "$candidate" 2>/dev/null | head -n1 | sed 's/:.*//') && [ -n "$owner" ] && break
            done
            [ -n "$owner" ] || fail "$soname ($path) belongs to no Debian package"
            owners[$soname]=$owner
        fi
        [ -n "${wanted[$owner]:-}" ] || missing+=("$owner ($soname, linked by ${elf#"$work/prefix/"})")
    done
done < <(find "$work/prefix" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)
[ "$checked" -gt 0 ] || fail "no linked library found in the installation"
if [ ${#missing[@]} -gt 0 ]; then
    fail "packages the README's run-time list lacks (neither named nor a dependency of one named):
$(printf '  %s\n' "${missing[@]}" | sort -u)"
fi
echo "runtime packages check: $checked linked libraries, all from the README's packages or their dependencies"
