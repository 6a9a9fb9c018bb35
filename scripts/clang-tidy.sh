#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over every source file under src/, using the
# compile commands of a configured and built build tree; any finding fails.
#   scripts/clang-tidy.sh BUILD_DIR
# A file whose source, our headers, compile command and .clang-tidy are unchanged since it last
# passed is not checked again. Exits 77 when clang-tidy is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)

tidy=
for candidate in clang-tidy clang-tidy-14; do
    command -v "$candidate" >/dev/null && { tidy=$candidate; break; }
done
if [ -z "$tidy" ]; then
    echo "clang-tidy is not installed: not run"
    exit 77
fi
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json"; exit 1; }

stamps=$build/clang-tidy
mkdir -p "$stamps"
# What every file's result depends on besides itself.
common=$( { cat .clang-tidy; find src -name '*.h' -print0 | sort -z | xargs -0 cat; "$tidy" --version; } \
    | sha256sum | cut -d' ' -f1)

todo=()
while IFS= read -r -d '' file; do
    command=$(grep -F "\"file\": \"$PWD/$file\"" -B1 "$build/compile_commands.json" || true)
    if [ -z "$command" ]; then
        echo "$file is in no target of $build; not checked"
        continue
    fi
    hash=$( { echo "$common"; cat "$file"; echo "$command"; } | sha256sum | cut -d' ' -f1)
    stamp=$stamps/$(tr / _ <<<"$file").ok
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ] && continue
    rm -f "$stamp"
    todo+=("$file" "$stamp" "$hash")
done < <(find src -name '*.cpp' -print0 | sort -z)

if [ ${#todo[@]} -eq 0 ]; then
    echo "clang-tidy: no file changed since it last passed"
    exit 0
fi
echo "clang-tidy: checking $((${#todo[@]} / 3)) file(s)"
check_one() {
    local tidy=$1 build=$2 file=$3 stamp=$4 hash=$5
    if "$tidy" -p "$build" --quiet "$file" >"$stamp.log" 2>&1; then
        echo "$hash" >"$stamp"
    else
        grep -v '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$' "$stamp.log" || true
        return 1
    fi
}
export -f check_one
printf '%s\0' "${todo[@]}" \
    | xargs -0 -n3 -P "$(nproc)" bash -c 'check_one "$@"' _ "$tidy" "$build"
