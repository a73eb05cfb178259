#!/usr/bin/env bash
# What `cmake --install` puts in a prefix, and the same under DESTDIR
# staging: exactly the user's files, the programs executable, and the
# installed render command finding its scene and telling its version.
#   install_test.sh BUILD PROGRAM BINDIR DATADIR MANDIR DOCDIR [PAGE]
# BUILD is the build tree, PROGRAM the built arbolith, the next four the
# folders relative to the prefix, and PAGE the page the build was
# configured with, if any (a build made ready for the packages).
set -uo pipefail
build=$1 program=$2 bindir=$3 datadir=$4 mandir=$5 docdir=$6 page=${7:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/arbolith-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

figures=$(cd "$(dirname "$0")/../../examples/abop" && ls -- *.ls)
[ -n "$figures" ] || fail "the source tree has no figures in examples/abop"
expected=$({ printf '%s\n' "$bindir/arbolith" "$bindir/arbolith-render" \
  "$datadir/arbolith/view.pov" "$mandir/man1/arbolith-render.1" "$mandir/man1/arbolith.1" \
  "$docdir/README.md" ${page:+"$datadir/arbolith/arbolith.html"}
  sed "s|^|$datadir/arbolith/examples/abop/|" <<<"$figures"; } | LC_ALL=C sort)

# Every file and link below a folder, relative to it.
listing() { (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "install to a prefix"
got=$(listing "$work/prefix")
[ "$got" = "$expected" ] || fail "a prefix holds"$'\n'"$got"$'\n'"instead of"$'\n'"$expected"

DESTDIR=$work/stage cmake --install "$build" --prefix /opt/arbolith >/dev/null \
  || fail "install under DESTDIR"
got=$(listing "$work/stage/opt/arbolith")
[ "$got" = "$expected" ] || fail "DESTDIR staging holds"$'\n'"$got"$'\n'"instead of"$'\n'"$expected"
[ "$(listing "$work/stage" | grep -vc '^opt/arbolith/')" = 0 ] || fail "DESTDIR staging wrote outside the prefix"

for name in arbolith arbolith-render; do
  [ -x "$work/prefix/$bindir/$name" ] || fail "$name is not executable"
done
cmp -s "$work/prefix/$datadir/arbolith/view.pov" "$(dirname "$0")/../../scene/view.pov" \
  || fail "view.pov is not the source tree's"
for figure in $figures; do
  cmp -s "$work/prefix/$datadir/arbolith/examples/abop/$figure" "$(dirname "$0")/../../examples/abop/$figure" \
    || fail "examples/abop/$figure is not the source tree's"
done
if [ -n "$page" ]; then
  cmp -s "$work/prefix/$datadir/arbolith/arbolith.html" "$page" || fail "arbolith.html is not $page"
fi

# The render command finds the scene of its own prefix, not the source
# tree's, and carries the program's version.
render=$work/prefix/$bindir/arbolith-render
help=$("$render" --help) || fail "arbolith-render --help exited $?"
scene=$(cd "$work/prefix/$datadir/arbolith" && pwd)
grep -qxF "  $scene" <<<"$help" || fail "arbolith-render --help names no scene in $scene:"$'\n'"$help"
# Capped as every run of the program in the tests is: a fault that hangs it
# ends here, not after the suite.
version=$(timeout -s KILL 60 "$program" --version)
[ "$("$render" --version)" = "arbolith-render ${version#arbolith }" ] \
  || fail "arbolith-render --version says '$("$render" --version)' beside '$version'"
exit "$status"
