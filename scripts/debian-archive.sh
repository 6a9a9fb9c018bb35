# debian_archive: prints the address of the Debian archive that this machine's own apt sources
# use (the first "deb" source whose suites include the running release's codename), so that a
# root made with debootstrap draws from the same place as the machine does. Sourced by the
# scripts that make such roots; DEBIAN_MIRROR, when set, wins.
debian_archive() {
    if [ -n "${DEBIAN_MIRROR:-}" ]; then
        echo "$DEBIAN_MIRROR"
        return 0
    fi
    local codename uri
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    # deb822 sources (Debian 12's default, Debian 13's too), then the one-line format.
    uri=$(awk -v codename="$codename" '
        /^[[:space:]]*$/ { if (deb && suite && uri != "") { print uri; exit } deb = suite = 0; uri = ""; next }
        /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
        /^URIs:/ { uri = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == codename) suite = 1 }
        END { if (deb && suite && uri != "") print uri }
    ' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    if [ -z "$uri" ]; then
        uri=$(awk -v codename="$codename" '$1 == "deb" {
                  i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++
                  if ($i ~ /^\[/ || $i ~ /\]$/) i++
                  if ($(i + 1) == codename) { print $i; exit }
              }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1)
    fi
    if [ -z "$uri" ]; then
        echo "no Debian archive for '$codename' in this machine's apt sources; set DEBIAN_MIRROR" >&2
        return 1
    fi
    echo "$uri"
}
