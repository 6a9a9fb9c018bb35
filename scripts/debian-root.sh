# A Debian root made by debootstrap, for the scripts that build or test in one (try-debian13,
# build-arm64). Sourced; the functions need root.
#
#   root=DIR; make_root SUITE    a fresh minbase root in $root (anything there is removed)
#   mount_root                   /proc, /sys and /dev of this machine in it, and its resolver
#   copy_work_tree TOP DEST      the work tree at TOP, as git sees it, to DEST in the root
#   in_root COMMAND...           runs COMMAND in the root with a clean environment
#   unmount_root                 undoes mount_root; call it from the script's EXIT trap

# The archive's address is this machine's own (debian_archive).
. "$(dirname "${BASH_SOURCE[0]}")/debian-archive.sh"

# make_root SUITE: a fresh minbase root of SUITE in $root, from this machine's archive.
make_root() {
    local suite=$1 archive
    archive=$(debian_archive) || return 1
    if mountpoint -q "$root/proc" || mountpoint -q "$root/dev" || mountpoint -q "$root/sys"; then
        echo "something is still mounted in $root; unmount it first" >&2
        return 1
    fi
    rm -rf --one-file-system "$root"
    echo "=== debootstrap --variant=minbase $suite $root $archive"
    debootstrap --variant=minbase "$suite" "$root" "$archive" >"$root.debootstrap.log" 2>&1 || {
        tail -n 30 "$root.debootstrap.log"
        echo "debootstrap failed (log: $root.debootstrap.log)" >&2
        return 1
    }
    touch "$root/.debootstrap-done"
}

root_mounts=()

# mount_root: what a build needs in the root: /proc, /sys and /dev (/dev/shm for Qt, /dev/kvm
# if there is one), and a resolver to reach the archive.
mount_root() {
    local fs
    # The root a mount point of its own, as a machine's / is: what runs inside may then make a
    # mount namespace of its own (unshare -m makes / private, which a plain folder cannot be).
    mount --bind "$root" "$root"
    mount --make-private "$root"
    root_mounts+=("$root")
    for fs in proc sys dev; do
        mkdir -p "$root/$fs"
        mount --rbind "/$fs" "$root/$fs"
        mount --make-rslave "$root/$fs"
        root_mounts+=("$root/$fs")
    done
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}

unmount_root() {
    local i
    for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do
        umount -R "${root_mounts[$i]}" 2>/dev/null || umount -R -l "${root_mounts[$i]}" || true
    done
    root_mounts=()
}

# copy_work_tree TOP DEST: the files of the work tree at TOP that git tracks or would track
# (committed or not; ignored ones not) to DEST in the root. Build folders already at DEST are
# kept, so that a build there only builds what changed.
copy_work_tree() {
    local top=$1 dest=$root$2
    mkdir -p "$dest"
    find "$dest" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf --one-file-system {} +
    git -C "$top" ls-files -z --cached --others --exclude-standard \
        | (cd "$top" && tar --null --files-from=- --ignore-failed-read -cf -) | tar -xf - -C "$dest"
    echo "work tree: $(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet HEAD || echo ' with changes not committed') copied to $dest"
}

in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
