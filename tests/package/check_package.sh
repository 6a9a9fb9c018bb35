#!/usr/bin/env bash
# Builds the Debian package from a build tree with cpack, unpacks it into a temporary root and
# checks what it installs: the programs, desktop entries, icon, man pages, the opt-in script
# and its effect, the control fields, the licence, changelog and AppStream metadata, and what
# lintian and appstreamcli say of it.
#   check_package.sh BUILD_DIR
set -uo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tester-paralela-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work" # the opt-in script is also run as an unprivileged user below

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: runs the command, a failure is counted and its output shown.
check() {
    local what=$1 out
    shift
    if out=$("$@" 2>&1); then
        echo "ok: $what"
    else
        fail "$what"
        [ -n "$out" ] && sed 's/^/    /' <<<"$out"
    fi
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate mandoc xmllint setcap getcap \
    setpriv readelf lintian appstreamcli rsvg-convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
shopt -s nullglob
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: cpack made ${#debs[@]} packages, not one"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tester-paralela ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] \
    || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Maintainer) == *@localhost* ]] && fail "Maintainer has a local address: '$(field Maintainer)'"
[ "$(field Section)" = electronics ] || fail "Section is '$(field Section)'"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 2 ] && [ -n "$(head -1 <<<"$description")" ] \
    || fail "Description needs a summary and a longer text: '$description'"
# Debian's policy: no line of the long description wider than 80 columns.
long_lines=$(dpkg-deb -f "$deb" Description | awk 'length($0) > 80')
[ -z "$long_lines" ] || fail "Description lines wider than 80 columns: $long_lines"
# The package names in a relationship field, one a line, without versions.
names() { field "$1" | sed 's/ *([^)]*)//g; s/ *, */\n/g'; }
depends=$(names Depends)
echo "Depends: $(field Depends)"
# Debian 13 renamed some libraries for its 64-bit time_t (libqt6core6t64).
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    grep -Fqx -e "$pkg" -e "${pkg}t64" <<<"$depends" || fail "Depends does not name $pkg"
done
# A sanitizer runtime or a development package in Depends means the wrong tree was packaged.
grep -Eq '^lib(asan|ubsan)|-dev$' <<<"$depends" && fail "Depends names $(field Depends)"
# The form is laid out for Liberation Sans.
grep -Fqx fonts-liberation2 <<<"$depends" || fail "Depends does not name fonts-liberation2"
for pkg in libcap2-bin qt6-translations-l10n; do
    names Recommends | grep -Fqx $pkg || fail "Recommends does not name $pkg: '$(field Recommends)'"
done
info=$(dpkg-deb -I "$deb")
for script in postinst postrm; do
    grep -Eq "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script " <<<"$info" \
        || fail "no executable $script in the control archive"
done

# The file list: everything under /usr, owned by root, nothing setuid or setgid, so
# installing grants nothing.
listing=$(dpkg-deb -c "$deb")
awk '$2 != "root/root"' <<<"$listing" | grep -q . && fail "files not owned by root: $listing"
awk '$1 ~ /[sS]/' <<<"$listing" | grep -q . && fail "setuid or setgid files: $listing"
awk '$6 !~ /^\.\/(usr\/)?$/ && $6 !~ /^\.\/usr\//' <<<"$listing" | grep -q . \
    && fail "files outside /usr: $listing"

root=$work/root
dpkg-deb -x "$deb" "$root"
expect_mode() {
    local path=$1 mode=$2
    if [ ! -f "$root/$path" ]; then
        fail "missing $path"
    elif [ "$(stat -c %a "$root/$path")" != "$mode" ]; then
        fail "$path has mode $(stat -c %a "$root/$path"), not $mode"
    else
        echo "ok: $path"
    fi
}
expect_mode usr/bin/tester-paralela 755
expect_mode usr/bin/tester-paralela-sim 755
expect_mode usr/sbin/tester-paralela-habilitar-porta 755
apps=usr/share/applications
expect_mode $apps/tester-paralela.desktop 644
expect_mode $apps/tester-paralela-sim.desktop 644
icon=usr/share/icons/hicolor/scalable/apps/tester-paralela.svg
expect_mode $icon 644
man=usr/share/man
expect_mode $man/man1/tester-paralela.1.gz 644
expect_mode $man/man1/tester-paralela-sim.1.gz 644
expect_mode $man/man8/tester-paralela-habilitar-porta.8.gz 644
# The same pages in Brazilian Portuguese, which man shows under a pt_BR locale.
expect_mode $man/pt_BR/man1/tester-paralela.1.gz 644
expect_mode $man/pt_BR/man1/tester-paralela-sim.1.gz 644
expect_mode $man/pt_BR/man8/tester-paralela-habilitar-porta.8.gz 644
doc=usr/share/doc/tester-paralela
expect_mode $doc/copyright 644
expect_mode $doc/changelog.gz 644
# The changelog's latest entry is this version; the copyright file is machine-readable.
version=$(field Version)
head -1 < <(zcat "$root/$doc/changelog.gz") | grep -Fq "tester-paralela ($version) " \
    || fail "changelog.gz does not begin with version $version: $(zcat "$root/$doc/changelog.gz" | head -1)"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/$doc/copyright" && grep -q '^License: GPL-3.0-or-later' "$root/$doc/copyright" \
    || fail "copyright is not a machine-readable GPL-3.0-or-later file"
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfos[@]} -ne 1 ]; then
    fail "${#metainfos[@]} AppStream metainfo files, not one"
else
    metainfo=${metainfos[0]}
    check "appstreamcli validate --no-net $(basename "$metainfo")" \
        appstreamcli validate --no-net "$metainfo"
    id=$(xmllint --xpath 'string(/component/id)' "$metainfo")
    [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "metainfo file named after '$id'"
    launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
    [ -f "$root/usr/share/applications/$launchable" ] \
        || fail "metainfo launches '$launchable', which the package does not hold"
    release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
    [ "$release" = "$version" ] || fail "metainfo's latest release is '$release', not $version"
    grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "metainfo has no content rating"
fi

for entry in "$root"/$apps/*.desktop; do
    name=$(basename "$entry")
    check "desktop-file-validate $name" desktop-file-validate "$entry"
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$root/usr/bin/$exec" ] || fail "$name: Exec=$exec is not in the package"
    iconName=$(sed -n 's/^Icon=//p' "$entry")
    [ "$iconName" = tester-paralela ] || fail "$name: Icon=$iconName is not the package's icon"
    # One language per locale: English by default, Brazilian Portuguese under pt_BR.
    for key in Name Comment; do
        grep -q "^$key=" "$entry" && grep -q "^$key\[pt_BR\]=" "$entry" \
            || fail "$name: no $key and $key[pt_BR]"
    done
    grep -q '^Name\[pt_BR\]=.*porta paralela' "$entry" || fail "$name: Name[pt_BR] is not Portuguese"
done
check "the icon is well-formed SVG" xmllint --noout "$root/$icon"
# The windows' icon, raw pixels compiled into the programs (scripts/render-icons), still shows
# the package's SVG: at most 1 % of each size's pixels differ by more than a tenth.
sources=$(cd "$(dirname "$0")/../.." && pwd)
for size in 16 32 64 128; do
    rendered=$work/icon-$size.png
    if ! rsvg-convert --width $size --height $size "$root/$icon" --output "$rendered"; then
        fail "rsvg-convert renders the icon at $size pixels"
        continue
    fi
    differing=$(compare -metric AE -fuzz 10% -size ${size}x$size -depth 8 \
        "rgba:$sources/data/icons/tester-paralela-$size.rgba" "$rendered" null: 2>&1)
    if [[ $differing =~ ^[0-9]+$ ]] && [ "$differing" -le $((size * size / 100)) ]; then
        echo "ok: the $size-pixel window icon is the SVG ($differing pixels differ)"
    else
        fail "the $size-pixel window icon is not the SVG as rendered now ($differing); run scripts/render-icons"
    fi
done
for page in "$root"/$man/man*/*.gz "$root"/$man/pt_BR/man*/*.gz; do
    check "mandoc lint ${page#"$root/$man/"}" \
        bash -c 'zcat "$1" | mandoc -T lint -W warning' _ "$page"
done
# The options a page names: --long and Qt's -single-dash ones, as roff writes them (\-\-port).
page_options() {
    zcat "$1" | grep -oE '(^|[ ("])\\-(\\-)?[a-zA-Z][a-zA-Z0-9]*(\\-[a-zA-Z0-9]+)*' \
        | sed -E 's/^[ ("]//; s/\\-/-/g' | sort -u
}
# Each Brazilian Portuguese page is a translation of its English page: it names every option
# that the English one names, so an option documented only in English fails here.
for page in "$root"/$man/man*/*.gz; do
    section=$(basename "$(dirname "$page")")
    name=$(basename "$page")
    translated=$root/$man/pt_BR/$section/$name
    [ -f "$translated" ] || { fail "no pt_BR/$section/$name beside $section/$name"; continue; }
    zcat "$translated" | grep -q '^\.SH NOME' || fail "pt_BR/$section/$name has no section NOME"
    missing=$(comm -23 <(page_options "$page") <(page_options "$translated"))
    if [ -n "$missing" ]; then
        fail "pt_BR/$section/$name does not name what $section/$name names:" $missing
    else
        echo "ok: pt_BR/$section/$name names the $(page_options "$page" | wc -l) options of $section/$name"
    fi
done

# lintian, as Debian's archive runs it: no error, and no warning that the package's overrides
# (data/debian/lintian-overrides, each with its reason) do not explain.
out=$(lintian --fail-on error,warning "$deb" 2>&1)
rc=$?
grep -v '^running with root privileges is not recommended!$' <<<"$out" | sed 's/^/    /'
if [ $rc -ne 0 ]; then
    fail "lintian: exit $rc"
else
    echo "ok: lintian, no error or unexplained warning"
fi

# No RUNPATH or RPATH: a library must never come from a folder relative to where the program
# is started, in the package or in the build tree.
for binary in "$root/usr/bin/tester-paralela" "$root/usr/bin/tester-paralela-sim" \
    "$build/src/app/tester-paralela" "$build/src/sim/tester-paralela-sim"; do
    if [ ! -f "$binary" ]; then
        fail "missing $binary"
    elif readelf -d "$binary" | grep -Eq '\((RUNPATH|RPATH)\)'; then
        fail "$binary has a library search path: $(readelf -d "$binary" | grep -E 'R(UN)?PATH')"
    else
        echo "ok: no RUNPATH in ${binary#"$work"/}"
    fi
done

# The packaged simulator starts; the real tester is never run here.
check "tester-paralela-sim --help" bash -c \
    '"$1" --help | grep -q "^Usage: tester-paralela-sim"' _ "$root/usr/bin/tester-paralela-sim"

# The opt-in script, on the packaged tester beside it.
enable=$root/usr/sbin/tester-paralela-habilitar-porta
tester=$root/usr/bin/tester-paralela
state() { echo "$(stat -c %U:%G:%a "$tester") $(getcap "$tester" | sed 's/^[^ ]* *//')"; }
# as_user COMMAND...: runs the command as an ordinary user, dropping root when we have it.
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    else
        "$@"
    fi
}
check "opt-in script --help" "$enable" --help
out=$(as_user "$enable" 2>&1)
rc=$?
if [ $rc -ne 1 ] || ! grep -q 'needs root' <<<"$out"; then
    fail "opt-in script as an ordinary user: exit $rc, '$out'"
else
    echo "ok: opt-in script refuses an ordinary user"
fi
[ "$(state)" = "root:root:755 " ] || fail "a refused opt-in changed the tester: $(state)"
if [ "$(id -u)" -eq 0 ]; then
    # The opt-in script refuses a tester under a folder that others may write, such as the
    # temporary folder: from here on the package lies in a folder of root's alone.
    safe=$(mktemp -d /run/tester-paralela-package.XXXXXX) || { echo "FAIL: no folder in /run"; exit 1; }
    trap 'rm -rf "$work" "$safe"' EXIT
    chmod 755 "$safe"
    cp -a "$root/usr" "$safe/"
    root=$safe
    enable=$root/usr/sbin/tester-paralela-habilitar-porta
    tester=$root/usr/bin/tester-paralela
    state_dir=$root/usr/var/lib/tester-paralela
    refused_tmp=$(cd "$work/root/usr/sbin" && ./tester-paralela-habilitar-porta 2>&1)
    grep -q "is writable by others than root" <<<"$refused_tmp" \
        || fail "the opt-in script under a world-writable folder said '$refused_tmp'"
    [ -z "$(getcap "$work/root/usr/bin/tester-paralela")" ] \
        || fail "the opt-in script gave a capability under a world-writable folder"
    check "opt-in script" "$enable"
    [ "$(state)" = "root:lp:750 cap_sys_rawio=ep" ] || fail "after opting in the tester is $(state)"
    status=$(as_user "$enable" --status 2>&1)
    grep -q 'owner root:lp, mode 750, capabilities cap_sys_rawio=ep' <<<"$status" \
        || fail "--status as an ordinary user says '$status'"
    check "opt-in script --undo" "$enable" --undo
    [ "$(state)" = "root:root:755 " ] || fail "after --undo the tester is $(state)"

    # refused SETUP...: the opt-in script refuses after SETUP and changes nothing.
    refused() {
        local what=$1 out rc before
        shift
        "$@"
        before=$(state)
        out=$("$enable" 2>&1)
        rc=$?
        if [ $rc -ne 1 ] || [ "$(state)" != "$before" ]; then
            fail "opt-in script with $what: exit $rc, tester $(state), '$out'"
        else
            echo "ok: opt-in script refuses $what"
        fi
    }
    refused "a tester not owned by root" chown -h 65534 "$tester"
    chown -h root:root "$tester"
    refused "a tester that others may write" chmod 0757 "$tester"
    chmod 0755 "$tester"
    refused "a folder that others may write" chmod 0777 "$root/usr/bin"
    chmod 0755 "$root/usr/bin"
    # A user who owns a folder above bin/ could swap bin/ between the checks and setcap.
    refused "a user-owned folder above bin/" chown 65534 "$root/usr"
    chown root "$root/usr"
    refused "a user-owned folder further up" chown 65534 "$root"
    chown root "$root"
    # Writable by the group counts as writable by others: the group's members are not root.
    refused "a tester that its group may write" chmod 0775 "$tester"
    chmod 0755 "$tester"
    refused "a folder that its group may write" chmod 0775 "$root/usr/bin"
    chmod 0755 "$root/usr/bin"
    refused "a folder further up that its group may write" chmod 0770 "$root/usr"
    chmod 0755 "$root/usr"

    # The root folder itself, as the tester's tree sees it: the package in a root of its own
    # (the system's folders bound into it, in a mount namespace of this test), once with / of
    # mode 0755, where the script grants, and once with 0775, where it must refuse.
    in_root() {
        local top=$1
        shift
        unshare -m sh -ec '
            top=$1
            shift
            for dir in usr etc proc dev; do
                mkdir -p "$top/$dir"
                mount --rbind "/$dir" "$top/$dir"
            done
            # The folders that merged /usr makes links, as links; others bound as they are.
            for dir in bin sbin lib lib32 lib64 libx32; do
                if [ -L "/$dir" ]; then
                    ln -sfn "$(readlink "/$dir")" "$top/$dir"
                elif [ -d "/$dir" ]; then
                    mkdir -p "$top/$dir"
                    mount --rbind "/$dir" "$top/$dir"
                fi
            done
            exec chroot "$top" "$@"' _ "$top" "$@"
    }
    top=$(mktemp -d /run/tester-paralela-root.XXXXXX) || { echo "FAIL: no folder in /run"; exit 1; }
    trap 'rm -rf "$work" "$safe"; rm -rf --one-file-system "$top"' EXIT
    mkdir -p "$top/opt/tester"
    cp -a "$root/usr" "$top/opt/tester/"
    chmod 0755 "$top" "$top/opt" "$top/opt/tester"
    inner=/opt/tester/usr/sbin/tester-paralela-habilitar-porta
    rooted=$top/opt/tester/usr/bin/tester-paralela
    rooted_state() { echo "$(stat -c %U:%G:%a "$rooted") $(getcap "$rooted" | sed 's/^[^ ]* *//')"; }
    if ! out=$(in_root "$top" "$inner" 2>&1) \
        || [ "$(rooted_state)" != "root:lp:750 cap_sys_rawio=ep" ]; then
        fail "opt-in script in a root of its own with / of mode 0755: $(rooted_state), '$out'"
    else
        echo "ok: opt-in script grants in a root of its own"
        out=$(in_root "$top" "$inner" --undo 2>&1) || fail "--undo in a root of its own: '$out'"
    fi
    for mode in 0775 0757; do
        chmod "$mode" "$top"
        out=$(in_root "$top" "$inner" 2>&1)
        rc=$?
        if [ $rc -ne 1 ] || ! grep -q "^[^:]*: / is writable by others than root" <<<"$out" \
            || [ "$(rooted_state)" != "root:root:755 " ]; then
            fail "opt-in script under / of mode $mode: exit $rc, $(rooted_state), '$out'"
        else
            echo "ok: opt-in script refuses / of mode $mode"
        fi
    done
    chmod 0755 "$top"

    # --undo in every state it can reach takes the capability away, and where it has to leave
    # something it says so with status 1, never "is off".
    # undo_after WHAT SETUP...: opts in, runs SETUP, then --undo; prints its exit status and
    # what it said.
    undo_after() {
        local what=$1
        shift
        "$enable" >/dev/null 2>&1 || fail "opting in before --undo with $what"
        [ -n "$(getcap "$tester")" ] || fail "no capability to take away before --undo with $what"
        "$@"
        out=$("$enable" --undo 2>&1)
        rc=$?
    }
    # undo_leaves WHAT SETUP...: --undo in that state removes the capability, leaves owner and
    # mode, and fails saying why.
    undo_leaves() {
        local what=$1
        undo_after "$@"
        local caps
        caps=$(getcap "$tester")
        if [ -n "$caps" ] || [ $rc -ne 1 ] || grep -q "is off" <<<"$out" \
            || ! grep -q "The capability is removed, but" <<<"$out"; then
            fail "--undo with $what: exit $rc, '${caps:-no capability}', '$out'"
        else
            echo "ok: --undo with $what removes the capability and says what it left"
        fi
    }
    undo_leaves "a folder that others may write" chmod 0777 "$root/usr/bin"
    chmod 0755 "$root/usr/bin"
    undo_leaves "a tester that others may write" chmod 0757 "$tester"
    chmod 0750 "$tester"
    undo_leaves "a user-owned folder above bin/" chown 65534 "$root/usr"
    chown root "$root/usr"
    "$enable" --undo >/dev/null || fail "--undo once the tree is mended"
    [ "$(state)" = "root:root:755 " ] || fail "after --undo in a mended tree the tester is $(state)"

    # Under dpkg: an override entry that the administrator made is never replaced or
    # removed, by the script, postinst or postrm. Stand-ins for dpkg-query and
    # dpkg-statoverride record what would have been done.
    stubs=$work/stubs
    mkdir -p "$stubs"
    printf '#!/bin/sh\nexit 0\n' >"$stubs/dpkg-query"
    cat >"$stubs/dpkg-statoverride" <<'STUB'
#!/bin/sh
case $1 in
--list) [ -s "$STUB_ENTRY" ] && cat "$STUB_ENTRY" ;;
--add) echo "$*" >>"$STUB_LOG"; echo "$2 $3 ${4#0} $5" >"$STUB_ENTRY" ;;
--remove) echo "$*" >>"$STUB_LOG"; : >"$STUB_ENTRY" ;;
*) echo "$*" >>"$STUB_LOG" ;;
esac
STUB
    chmod 755 "$stubs"/*
    export STUB_ENTRY=$work/entry STUB_LOG=$work/stub.log
    echo "root root 755 $tester" >"$STUB_ENTRY"
    : >"$STUB_LOG"
    out=$(PATH=$stubs:$PATH "$enable" 2>&1)
    rc=$?
    if [ $rc -ne 1 ] || [ -s "$STUB_LOG" ] || [ "$(state)" != "root:root:755 " ]; then
        fail "opt-in script over the administrator's override: exit $rc, '$out', $(cat "$STUB_LOG")"
    else
        echo "ok: opt-in script leaves the administrator's override alone"
    fi
    out=$(PATH=$stubs:$PATH "$enable" --undo 2>&1)
    [ -s "$STUB_LOG" ] && fail "--undo removed the administrator's override: $(cat "$STUB_LOG")"
    # The administrator's entry may be the very one the script would write: without the
    # script's record of it, it is still theirs, and leads to no grant.
    echo "root lp 750 $tester" >"$STUB_ENTRY"
    : >"$STUB_LOG"
    out=$(PATH=$stubs:$PATH "$enable" 2>&1)
    rc=$?
    if [ $rc -ne 1 ] || [ -s "$STUB_LOG" ] || [ "$(state)" != "root:root:755 " ]; then
        fail "opt-in script over a foreign root lp 750 override: exit $rc, '$out', $(state)"
    else
        echo "ok: a foreign override leads to no grant"
    fi
    : >"$STUB_ENTRY"
    : >"$STUB_LOG"
    check "opt-in script under dpkg" env PATH="$stubs:$PATH" "$enable"
    grep -qxF -- "--add root lp 0750 $tester" "$STUB_LOG" \
        || fail "the opt-in script registered '$(cat "$STUB_LOG")'"
    [ "$(cat "$state_dir/statoverride" 2>/dev/null)" = "root lp 750 $tester" ] \
        || fail "the opt-in script recorded '$(cat "$state_dir/statoverride" 2>&1)'"
    : >"$STUB_LOG"
    check "opt-in script --undo under dpkg" env PATH="$stubs:$PATH" "$enable" --undo
    grep -qxF -- "--remove $tester" "$STUB_LOG" || fail "--undo did '$(cat "$STUB_LOG")'"
    [ "$(state)" = "root:root:755 " ] || fail "after --undo under dpkg the tester is $(state)"
    [ -e "$state_dir/statoverride" ] && fail "--undo left its record"

    # Without getcap and setcap (libcap2-bin removed since the opt-in), under the administrator's
    # override: the capability still goes (chown clears it), and --undo does not claim to have
    # seen that it went.
    nocap_path=$stubs:/usr/bin:/bin
    if PATH=$nocap_path command -v getcap >/dev/null || PATH=$nocap_path command -v setcap >/dev/null; then
        fail "getcap is on $nocap_path: the case without libcap2-bin cannot be made"
    else
        for entry in "root lp 750 $tester" ""; do
            check "opt-in script before --undo without getcap" "$enable"
            echo "$entry" >"$STUB_ENTRY"
            [ -n "$entry" ] || : >"$STUB_ENTRY"
            out=$(PATH=$nocap_path "$enable" --undo 2>&1)
            rc=$?
            caps=$(getcap "$tester")
            if [ -n "$caps" ] || [ $rc -ne 0 ] || grep -q "The capability is removed" <<<"$out" \
                || ! grep -q "getcap, which would show it, is missing" <<<"$out"; then
                fail "--undo without getcap, override '${entry:-none}': exit $rc, '${caps:-no capability}', '$out'"
            else
                echo "ok: --undo without getcap, override '${entry:-none}', leaves no capability"
            fi
        done
        : >"$STUB_ENTRY"
        chown root:root "$tester"
        chmod 0755 "$tester"
    fi

    # The administrator changes the script's entry: --undo still takes the capability away,
    # and leaves their entry, and the owner and mode it sets, alone.
    check "opt-in script under dpkg, again" env PATH="$stubs:$PATH" "$enable"
    echo "root lp 710 $tester" >"$STUB_ENTRY"
    chmod 0710 "$tester"
    setcap "cap_sys_rawio+ep" "$tester"
    : >"$STUB_LOG"
    out=$(PATH=$stubs:$PATH "$enable" --undo 2>&1)
    rc=$?
    if [ $rc -ne 0 ] || [ -s "$STUB_LOG" ] || [ "$(state)" != "root:lp:710 " ]; then
        fail "--undo after a changed override: exit $rc, '$out', $(cat "$STUB_LOG"), $(state)"
    else
        echo "ok: --undo after a changed override leaves no capability"
    fi
    chown root:root "$tester"
    chmod 0755 "$tester"

    # The maintainer scripts, with their record and the opt-in script moved into this tree.
    control=$work/control
    dpkg-deb -e "$deb" "$control"
    for script in postinst postrm; do
        sed -e "s|/var/lib/tester-paralela|$state_dir|g" \
            -e "s|/usr/sbin/tester-paralela-habilitar-porta|$enable|g" \
            "$control/$script" >"$work/$script"
    done
    mine="root lp 750 /usr/bin/tester-paralela"
    # maintainer SCRIPT ARG ENTRY RECORD: runs it over that override and the script's record.
    maintainer() {
        echo "$3" >"$STUB_ENTRY"
        mkdir -p "$state_dir"
        if [ -n "$4" ]; then echo "$4" >"$state_dir/statoverride"; else rm -f "$state_dir/statoverride"; fi
        : >"$STUB_LOG"
        PATH=$stubs:$PATH sh "$work/$1" "$2" 2>&1
    }
    maintainer postrm purge "$mine" "$mine" >/dev/null || fail "postrm purge failed"
    grep -qxF -- "--remove /usr/bin/tester-paralela" "$STUB_LOG" \
        || fail "postrm purge left the opt-in's override: '$(cat "$STUB_LOG")'"
    [ -e "$state_dir/statoverride" ] && fail "postrm purge left the record"
    for foreign in "root root 755 /usr/bin/tester-paralela:" "$mine:" \
        "root lp 710 /usr/bin/tester-paralela:$mine"; do
        maintainer postrm purge "${foreign%%:*}" "${foreign#*:}" >/dev/null || fail "postrm purge failed"
        [ -s "$STUB_LOG" ] && fail "postrm purge touched '${foreign%%:*}': $(cat "$STUB_LOG")"
        out=$(maintainer postinst configure "${foreign%%:*}" "${foreign#*:}")
        [ -z "$out" ] && [ "$(state)" = "root:root:755 " ] \
            || fail "postinst acted on the override '${foreign%%:*}': '$out', $(state)"
    done
    # The opt-in's own override is restored on upgrade.
    out=$(maintainer postinst configure "$mine" "$mine")
    [ "$(state)" = "root:lp:750 cap_sys_rawio=ep" ] \
        || fail "postinst did not restore the opt-in: '$out', $(state)"
    echo "ok: postinst and postrm act only on the opt-in's own override"
else
    echo "skipped: opting in needs root"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"
