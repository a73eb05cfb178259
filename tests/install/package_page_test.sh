#!/usr/bin/env bash
# No package is made without the page that --help and the manual page
# point to: cpack, for the Debian package and for the zip alike, refuses a
# build that names no page or one that is gone, says how to name it, and
# leaves no package behind. (A build that names the page is packed and
# tried by scripts/package-test.)
#   package_page_test.sh BUILD
# BUILD is a configured build tree; its own CPackConfig.cmake is copied
# with the page set each way, so the test holds however BUILD was
# configured.
set -uo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/arbolith-package-page.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

[ -f "$build/CPackConfig.cmake" ] || { echo "FAIL: $build has no CPackConfig.cmake"; exit 1; }
grep -q '^set(CPACK_ARBOLITH_PAGE ' "$build/CPackConfig.cmake" \
  || fail "CPackConfig.cmake does not carry the page's name to cpack"

# page | what the refusal must say
cases=(
  "|no package without the page"
  "$work/gone/arbolith.html|is gone"
)
for generator in DEB ZIP; do
  for row in "${cases[@]}"; do
    page=${row%%|*} said=${row#*|}
    config=$work/config-$generator.cmake out=$work/out-$generator
    rm -rf "$out" && mkdir "$out"
    { cat "$build/CPackConfig.cmake"; printf 'set(CPACK_ARBOLITH_PAGE "%s")\n' "$page"; } >"$config"
    text=$(cd "$work" && cpack -G "$generator" --config "$config" -B "$out" 2>&1)
    code=$?
    what="cpack -G $generator with the page '${page:-none}'"
    [ "$code" != 0 ] || fail "$what succeeded"
    grep -qF "$said" <<<"$text" || fail "$what did not say '$said':"$'\n'"$text"
    grep -qF 'bash scripts/web' <<<"$text" || fail "$what did not say how to make the page"
    made=$(find "$out" -type f \( -name '*.deb' -o -name '*.zip' \))
    [ -z "$made" ] || fail "$what left $made"
  done
done
exit "$status"
