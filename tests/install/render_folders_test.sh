#!/usr/bin/env bash
# The render command wherever it and its user stand: a folder and a prefix
# whose names hold blanks, quotes and the characters POV-Ray reads in its
# options; called through a link to the file or through a bin that is a
# link to another folder; folders configured absolute; a Plant.png that is
# a directory; a folder the user cannot write in.
#   render_folders_test.sh SOURCE BUILD PROGRAM
# SOURCE is the source tree, BUILD the build tree, PROGRAM the built
# arbolith.
set -uo pipefail
source=$1 build=$2 program=$3
if ! command -v povray >/dev/null; then
  # A skip is a failure in CI, which installs it (scripts/test).
  echo "POV-Ray is not installed (apt-get install povray)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/arbolith-render.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

odd="a b'\"; = # & (c)"
# Grows a one-segment plant in a new folder.
# Each run capped, as every run of the program in the tests is: a fault
# that hangs it ends here, not after the suite.
plant_in() {
  if ! mkdir -p "$1" || ! (cd "$1" && printf 'd\n1\nq\n' | timeout -s KILL 60 "$program" >/dev/null); then
    fail "arbolith in '$1'"
  fi
}
is_png() { [ "$(od -An -tx1 -N8 "$1" 2>/dev/null | tr -d ' ')" = 89504e470d0a1a0a ]; }

cmake --install "$build" --prefix "$work/$odd/prefix" >/dev/null || fail "install to an odd prefix"
# A prefix whose bin is a link to a folder elsewhere.
mkdir -p "$work/S/P" "$work/S/else/bin"
ln -s "$work/S/else/bin" "$work/S/P/bin"
cmake --install "$build" --prefix "$work/S/P" >/dev/null || fail "install through a linked bin"
# A link to the installed file, from a folder of links.
mkdir "$work/links"
ln -s "$work/$odd/prefix/bin/arbolith-render" "$work/links/arbolith-render"

commands=(
  "$source/scripts/render"
  "$work/$odd/prefix/bin/arbolith-render"
  "$work/links/arbolith-render"
  "$work/S/P/bin/arbolith-render"
)
# All at once: POV-Ray spends most of a small picture's second asleep
# between looks at its own threads. Each says what failed in a file of its
# own.
pids=()
for at in "${!commands[@]}"; do
  (
    status=0
    command=${commands[$at]}
    folder="$work/$odd/$at"
    plant_in "$folder"
    said=$(cd "$folder" && bash "$command" 16 12 2>&1) || fail "$command in '$folder' exited $?: $said"
    is_png "$folder/Plant.png" || fail "$command in '$folder' drew no PNG: $said"
    left=$(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
    [ "$left" = "Plant.inc Plant.png " ] || fail "$command left in its folder: $left"
    exit "$status"
  ) >"$work/said.$at" 2>&1 &
  pids+=($!)
done
for at in "${!commands[@]}"; do
  wait "${pids[$at]}" || status=1
  cat "$work/said.$at"
  rm -f "$work/said.$at"
done

# Folders configured absolute: the command names the scene where they are.
# One tree, configured again for each: only the first finds the compiler.
tree=$work/configured
for dirs in "bin:$work/abs/data" "$work/abs/bin:share" "$work/abs/bin:$work/abs/data"; do
  bindir=${dirs%%:*} datadir=${dirs#*:}
  cmake -S "$source" -B "$tree" -DARBOLITH_TESTS=OFF -DARBOLITH_BENCHMARKS=OFF \
        -DCMAKE_INSTALL_PREFIX="$work/abs/prefix" \
        -DCMAKE_INSTALL_BINDIR="$bindir" -DCMAKE_INSTALL_DATADIR="$datadir" >/dev/null \
    || fail "configure with bin $bindir and data $datadir"
  case $datadir in
    /*) scene=$datadir/arbolith ;;
    *) scene=$work/abs/prefix/$datadir/arbolith ;;
  esac
  case $bindir in
    /*) bin=$bindir ;;
    *) bin=$work/abs/prefix/$bindir ;;
  esac
  rm -rf "$work/abs/bin" "$work/abs/data" "$work/abs/prefix"
  mkdir -p "$scene" "$bin"
  cp "$source/scene/view.pov" "$scene/"
  cp "$tree/arbolith-render" "$bin/"
  grep -qxF "  $scene" <<<"$(bash "$bin/arbolith-render" --help)" \
    || fail "with bin $bindir and data $datadir, arbolith-render --help names no $scene"
done

# A Plant.png that is a directory is not written into.
plant_in "$work/directory"
mkdir "$work/directory/Plant.png"
said=$(cd "$work/directory" && bash "$source/scripts/render" 16 12 2>&1)
got=$?
[ "$got" = 2 ] || fail "a directory Plant.png: exit $got: $said"
grep -q 'Plant.png is not a file' <<<"$said" || fail "a directory Plant.png: said $said"
[ -z "$(ls -A "$work/directory/Plant.png")" ] || fail "a picture was put in the directory Plant.png"

# A folder the user cannot write in, said so, and nothing left in TMPDIR.
# Root writes anywhere, so as root the command runs as nobody.
plant_in "$work/readonly"
chmod a-w "$work/readonly"
mkdir "$work/tmp"
chmod 1777 "$work/tmp"
chmod a+rx "$work"
as=()
[ "$(id -u)" = 0 ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# nobody may not enter the checkout (a private home, a mktemp folder): the
# command runs from a copy of the source tree's in a folder of our own.
mkdir -p "$work/copy/scripts" "$work/copy/scene"
cp "$source/scripts/render" "$work/copy/scripts/"
cp "$source/scene/view.pov" "$work/copy/scene/"
cp "$source/CMakeLists.txt" "$work/copy/"
chmod -R a+rX "$work/copy"
said=$(cd "$work/readonly" && TMPDIR=$work/tmp "${as[@]}" bash "$work/copy/scripts/render" 16 12 2>&1)
got=$?
[ "$got" = 2 ] || fail "an unwritable folder: exit $got: $said"
grep -q "cannot write in $work/readonly" <<<"$said" || fail "an unwritable folder: said $said"
[ -z "$(ls -A "$work/tmp")" ] || fail "an unwritable folder left in TMPDIR: $(ls -A "$work/tmp")"
exit "$status"
