# Installs the Debian packages the project needs that are not there yet.
# Sourced by ./run and ./test; as root it calls apt-get, otherwise through sudo.

# What building and running the two programs need: ./run installs these only.
RUN_PACKAGES=(
    # the build; Qt's CMake files look for pkg-config
    cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    # the translations: lupdate and lrelease, and Qt's CMake functions for them
    # (Qt6LinguistTools); Qt's own texts in Brazilian Portuguese at run time
    qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
    fonts-liberation2 fontconfig     # the window's font
)

# What the tests, the analysis and the benchmark add: ./test and bench/run install these too.
TEST_PACKAGES=(
    # the sanitizers' build and the fuzz target, by clang and linked by lld; libclang-rt-dev
    # holds the sanitizers' and libFuzzer's runtime of the release's default clang (14 on
    # Debian 12, 19 on Debian 13)
    clang libclang-rt-dev lld
    clang-tidy                       # ./test's static analysis
    libbenchmark-dev                 # bench/
    xvfb xdotool imagemagick sigrok-cli python3 # tests/e2e (bench/ too: Xvfb, xdotool)
    # tests/hardware (fc-match finds the font for it; Debian 13's kernel modules are xz files)
    qemu-system-x86 cpio xz-utils
    weston qt6-wayland xwayland      # tests/e2e: both programs under a headless Wayland compositor
    openbox x11-utils                # tests/e2e: placement under a window manager (xprop, xwininfo)
    adwaita-qt6                      # tst_colours: the styles GNOME users set, Adwaita and Adwaita-Dark
    # tests/e2e: the window as a screen reader reads it, through AT-SPI on a session bus
    at-spi2-core dbus python3-pyatspi
    # tests/package (cpack runs file; the icon is checked with xmllint, and rendered by
    # rsvg-convert to compare with the windows' icons, which scripts/render-icons makes)
    dpkg-dev file desktop-file-utils mandoc libxml2-utils libcap2-bin librsvg2-bin
    lintian appstream                # tests/package: the package as Debian checks it, the metainfo
    binutils                         # tests/package reads the binaries' RUNPATH with readelf
)

missing_packages() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' \
            || echo "$pkg"
    done
}

# ensure_packages [PACKAGE...]: installs those of the given packages that are missing.
ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

ensure_run_packages() { ensure_packages "${RUN_PACKAGES[@]}"; }
ensure_test_packages() { ensure_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "$@"; }
