#!/usr/bin/env bash
# Boots emulated PCs with ISA parallel ports and runs hwtest-guest in each: one port at 0x378
# (with the printer driver lp loaded), a PC whose only port is at 0x278, one with two ports at
# 0x278 and 0x3bc, and one booted with kernel lockdown.
#
#   run_in_qemu.sh --guest FILE --init FILE --tester FILE --style-plugin FILE
#                  --platform-plugin FILE --work DIR
#
# The kernel comes from Debian's linux-image-amd64 (apt-get download, unpacked here, never
# installed) and is kept in DIR/kernel for the next run; the initramfs is built in DIR from the
# guest program, its shared libraries, Qt's offscreen platform plugin and one font. The guest
# reports on the serial console; this script passes only when every check there passed.
# Anything that keeps the test from running is a failure, with the reason.
# HWTEST_TIMEOUT (seconds, default 180) limits each emulated PC's run: a boot takes 20 to 40 s
# on two busy CPUs, and four boots at the limit stay within the test's CTest timeout (900 s).
set -euo pipefail

guest='' init='' tester='' style='' plugin='' work=''
while [ $# -gt 0 ]; do
    case $1 in
    --guest) guest=$2; shift 2 ;;
    --tester) tester=$2; shift 2 ;;
    --style-plugin) style=$2; shift 2 ;;
    --init) init=$2; shift 2 ;;
    --platform-plugin) plugin=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
timeout_s=${HWTEST_TIMEOUT:-180}
guest_marker=paralela.hwguest=1

cannot_run() {
    echo "HARDWARE TEST COULD NOT RUN: $*" >&2
    exit 1
}

[ -n "$guest" ] && [ -n "$init" ] && [ -n "$tester" ] && [ -n "$style" ] && [ -n "$plugin" ] \
    && [ -n "$work" ] \
    || cannot_run "usage: $0 --guest FILE --init FILE --tester FILE --style-plugin FILE --platform-plugin FILE --work DIR"
[ "$(uname -m)" = x86_64 ] || cannot_run "the guest programs are built for this $(uname -m) host, not for the emulated x86-64 PC"
for f in "$guest" "$init" "$tester" "$style" "$plugin"; do
    [ -f "$f" ] || cannot_run "$f does not exist"
done
need() {
    command -v "$1" >/dev/null || cannot_run "$1 not found: install the $2 package (scripts/deps.sh lists it)"
}
need qemu-system-x86_64 qemu-system-x86
need cpio cpio
need gzip gzip
need ldd libc-bin
need apt-get apt
need dpkg-deb dpkg
need timeout coreutils
mkdir -p "$work"

# --- The kernel ---

kernel_dir=$work/kernel

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

# The versioned package that linux-image-amd64 currently stands for, e.g. linux-image-6.1.0-58-amd64.
kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null \
        | sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n 1
}

download_kernel() {
    local dir=$1 pkg
    pkg=$(kernel_package)
    [ -n "$pkg" ] || return 1
    echo "downloading $pkg"
    local sandbox=()
    # apt's download user could not write into the build tree.
    [ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)
    (cd "$dir" && apt-get download -q "${sandbox[@]}" "$pkg") || return 1
}

fetch_kernel() {
    local dir=$work/kernel.download deb
    rm -rf "$dir"
    mkdir -p "$dir"
    if ! download_kernel "$dir"; then
        # The package lists are missing or out of date.
        echo "running apt-get update to find the kernel package"
        as_root apt-get update -qq || cannot_run "apt-get update failed; Debian's archive is needed once to fetch the kernel"
        download_kernel "$dir" || cannot_run "apt-get download of the kernel behind linux-image-amd64 failed"
    fi
    deb=$(ls "$dir"/linux-image-*.deb)
    # Debian 12 ships the modules as they are, under /lib; Debian 13 compressed with xz
    # (parport.ko.xz), under /usr/lib.
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$dir" --wildcards './boot/vmlinuz-*' \
        './*lib/modules/*/kernel/drivers/parport/parport.ko*' \
        './*lib/modules/*/kernel/drivers/parport/parport_pc.ko*' \
        './*lib/modules/*/kernel/drivers/char/ppdev.ko*' './*lib/modules/*/kernel/drivers/char/lp.ko*' \
        || cannot_run "no kernel image or parallel-port modules in $deb"
    rm -rf "$kernel_dir"
    mkdir -p "$kernel_dir/modules"
    mv "$dir"/boot/vmlinuz-* "$kernel_dir/vmlinuz"
    find "$dir" -path '*/kernel/drivers/*' -name '*.ko*' -exec mv -t "$kernel_dir/modules/" {} +
    # The guest's /init loads them with finit_module, which takes them uncompressed.
    local module
    for module in "$kernel_dir"/modules/*.ko.*; do
        [ -e "$module" ] || continue
        case $module in
        *.xz) need xz xz-utils; xz -d "$module" ;;
        *.zst) need zstd zstd; zstd -q -d --rm "$module" ;;
        *.gz) gzip -d "$module" ;;
        *) cannot_run "$module: a compression this script does not know" ;;
        esac || cannot_run "could not decompress $module"
    done
    echo "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" >"$kernel_dir/package"
    rm -rf "$dir"
}

if [ ! -s "$kernel_dir/vmlinuz" ] || [ ! -s "$kernel_dir/package" ] \
    || [ ! -s "$kernel_dir/modules/ppdev.ko" ]; then
    fetch_kernel
fi
echo "kernel: $(cat "$kernel_dir/package") (from $kernel_dir)"

# --- The initramfs ---

root=$work/root
rm -rf "$root"
mkdir -p "$root"/{usr/bin,usr/lib/x86_64-linux-gnu,usr/lib64,usr/share/fonts,etc/fonts,hw,dev,proc,sys,tmp}
ln -s usr/bin "$root/bin"
ln -s usr/lib "$root/lib"
ln -s usr/lib64 "$root/lib64"

# Copies FILE to the same place in the image; /lib... goes under /usr as on this system.
place() {
    local file=$1 dest=$1
    case $dest in /lib*) dest=/usr$dest ;; esac
    [ -e "$root$dest" ] && return 0
    mkdir -p "$(dirname "$root$dest")"
    cp -L "$file" "$root$dest"
}

# Places the shared libraries that FILE loads.
place_libraries() {
    local listing lib
    listing=$(ldd "$1") || cannot_run "ldd $1 failed"
    if grep -q 'not found' <<<"$listing"; then
        cannot_run "$1 needs libraries that are not here: $(grep 'not found' <<<"$listing" | tr -s ' \t' ' ')"
    fi
    while read -r lib; do
        place "$lib"
    done < <(awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' <<<"$listing")
}

install -m 0755 "$init" "$root/init"
install -m 0755 "$guest" "$root/hw/hwtest-guest"
install -m 0755 "$tester" "$root/hw/tester-paralela"
mkdir -p "$root/hw/modules" "$root/hw/plugins/styles" "$root/etc"
install -m 0644 "$style" "$root/hw/plugins/styles/"
cp "$kernel_dir"/modules/*.ko "$root/hw/modules/"
# A user in the group lp, as after "adduser tester lp", and one who is not.
printf '%s\n' root:x:0:0:root:/tmp:/nonexistent tester:x:1000:1000:tester:/tmp:/nonexistent \
    other:x:1001:1001:other:/tmp:/nonexistent >"$root/etc/passwd"
printf '%s\n' root:x:0: lp:x:7:tester tester:x:1000: other:x:1001: >"$root/etc/group"
# Its debugging information is of no use in there.
if command -v strip >/dev/null; then strip --strip-debug "$root/hw/hwtest-guest"; fi
place_libraries "$guest"
place_libraries "$tester"
place "$plugin"
place_libraries "$plugin"

font=$(fc-match -f '%{file}' 'Liberation Sans' 2>/dev/null || true)
[ -f "$font" ] || font=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
[ -f "$font" ] || cannot_run "no Liberation Sans font: install fonts-liberation2"
cp -L "$font" "$root/usr/share/fonts/"
cat >"$root/etc/fonts/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>/tmp/fontconfig</cachedir>
</fontconfig>
EOF

initramfs=$work/initramfs.cpio.gz
(cd "$root" && find . -mindepth 1 | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet) \
    | gzip -n >"$initramfs"
echo "initramfs: $(du -k "$initramfs" | cut -f1) KiB compressed, $(du -sk "$root" | cut -f1) KiB unpacked"

# --- The emulated PCs ---

qemu_version=$(qemu-system-x86_64 --version | head -n 1)
echo "emulator: $qemu_version (software emulation), limit ${timeout_s} s per boot"

failed() {
    echo "HARDWARE TEST FAILED: $*" >&2
    echo "--- the whole serial console ($log) ---"
    cat <<<"$console"
    echo "--- qemu ---"
    cat "$work/qemu.out"
    exit 1
}

# boot NAME EXTRA_KERNEL_ARGS PORT...: one emulated PC with an ISA parallel port per PORT
# ("IOBASE:IRQ"); its checks are read from the serial console.
all_checks=0
boot() {
    local name=$1 extra=$2 devices=() n=0 port
    shift 2
    for port in "$@"; do
        devices+=(-chardev "null,id=printer$n"
            -device "isa-parallel,chardev=printer$n,iobase=${port%:*},irq=${port#*:}")
        n=$((n + 1))
    done
    log=$work/console-$name.log
    console=
    : >"$log"
    local started elapsed_ms qemu_status
    started=$(date +%s%N)
    set +e
    timeout --kill-after=10 "$timeout_s" qemu-system-x86_64 \
        -machine pc -accel tcg -m 768 -smp 1 \
        -nodefaults -no-user-config -display none -no-reboot \
        -chardev file,id=console,path="$log" -serial chardev:console \
        "${devices[@]}" \
        -kernel "$kernel_dir/vmlinuz" -initrd "$initramfs" \
        -append "console=ttyS0 quiet loglevel=3 panic=-1 $guest_marker paralela.config=$name $extra" \
        >"$work/qemu.out" 2>&1
    qemu_status=$?
    set -e
    elapsed_ms=$((($(date +%s%N) - started) / 1000000))
    echo "--- $name: ports $*${extra:+, $extra}; ran for $((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000))) s; serial console: ---"

    console=$(tr -d '\r' <"$log")
    grep -a '^hw: ' <<<"$console" || true

    if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
        failed "$name: the emulated PC did not power off within $timeout_s s"
    fi
    [ "$qemu_status" -eq 0 ] || failed "$name: qemu-system-x86_64 ended with status $qemu_status"
    if grep -aq 'Kernel panic' <<<"$console"; then failed "$name: the guest kernel panicked"; fi
    # A sanitized build's reports that do not end the program.
    if grep -aq 'runtime error:' <<<"$console"; then
        failed "$name: the guest program reported undefined behaviour"
    fi

    # Each program of the guest (the root part and every part it starts) ends with a summary.
    local summaries total=0 summary_failed=0 line oks fails
    summaries=$(grep -a '^hw: summary: ' <<<"$console" || true)
    [ -n "$summaries" ] || failed "$name: the guest printed no summary line"
    while read -r line; do
        if ! [[ $line =~ ^hw:\ summary:\ ([0-9]+)\ checks,\ ([0-9]+)\ failed$ ]]; then
            failed "$name: unreadable summary line: $line"
        fi
        total=$((total + BASH_REMATCH[1]))
        summary_failed=$((summary_failed + BASH_REMATCH[2]))
    done <<<"$summaries"
    oks=$(grep -ac '^hw: ok ' <<<"$console" || true)
    fails=$(grep -ac '^hw: FAIL ' <<<"$console" || true)

    [ "$fails" -eq 0 ] && [ "$summary_failed" -eq 0 ] || failed "$name: $fails checks failed in the guest"
    [ "$total" -gt 0 ] || failed "$name: the guest ran no checks"
    # A line the kernel broke into on the console would go unread: every check must be seen.
    [ "$oks" -eq "$total" ] || failed "$name: the guest reported $total checks but $oks ok lines arrived"
    grep -aq '^hw: guest exited with status 0$' <<<"$console" \
        || failed "$name: the guest program did not exit with status 0"
    all_checks=$((all_checks + total))
}

boot classic "" 0x378:7

# The real tester's VCD from the classic PC, read back here with sigrok-cli: the outputs' states
# it holds, one after another, must be those the guest read from the registers itself.
check_pins_vcd() {
    local vcd=$work/pins.vcd csv=$work/pins.csv expected got header
    command -v sigrok-cli >/dev/null || failed "sigrok-cli not found: install the sigrok-cli package (scripts/deps.sh lists it)"
    sed -n 's/^hw: info vcd //p' <<<"$console" >"$vcd"
    [ -s "$vcd" ] || failed "classic: the guest printed no VCD"
    expected=$(sed -n 's/^hw: info pins-state //p' <<<"$console" | uniq)
    sigrok-cli -I vcd:compress=10 -i "$vcd" -O csv:header=false:label=channel \
        >"$csv" 2>"$work/sigrok.err" \
        || failed "sigrok-cli could not read the real tester's VCD: $(cat "$work/sigrok.err")"
    # The first row names the channels; the outputs are the first twelve.
    header=$(awk '!/^;/ && !/^META/ { print; exit }' "$csv")
    [ "$(cut -d, -f1,12,13,17 <<<"$header")" = "pin02_D0,pin17_nSelectIn,pin10_nAck,pin15_nError" ] \
        || failed "the VCD's channels, as sigrok-cli reads them: $header"
    got=$(awk -F, '!/^;/ && !/^META/ && n++ { s = ""; for (i = 1; i <= 12; i++) s = s $i; print s }' \
        "$csv" | uniq)
    echo "--- the real tester's VCD through sigrok-cli: $(wc -l <<<"$got") output states, as the guest read them ---"
    [ "$got" = "$expected" ] || failed "the VCD's output states
$got
differ from the registers the guest read
$expected"
}
check_pins_vcd
boot only278 "" 0x278:5
boot two "" 0x278:5 0x3bc:7
boot lockdown "lockdown=integrity" 0x378:7
echo "all $all_checks checks passed on the emulated parallel ports"
