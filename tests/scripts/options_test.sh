#!/usr/bin/env bash
# bash options_test.sh TREE
# Every script of TREE/scripts prints its usage for --help, and refuses an
# unknown option, a misspelt one among them, with status 2 and its usage on
# standard error before doing any work: each is given ten seconds, far
# more than a refusal takes and far less than the work it would start.
set -uo pipefail
tree=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}
# run NAME ARGS...: status in $status, the streams in $out/stdout, $out/stderr
run() {
  local name=$1
  shift
  (cd "$out" && exec timeout -k 2 10 bash "$tree/scripts/$name" "$@" </dev/null >"$out/stdout" 2>"$out/stderr")
  status=$?
}
scripts=0
for path in "$tree"/scripts/*; do
  name=$(basename "$path")
  case $name in prelude.sh | *.cmd) continue ;; esac
  scripts=$((scripts + 1))
  run "$name" --help
  [ "$status" = 0 ] && [ -s "$out/stdout" ] && [ ! -s "$out/stderr" ] ||
    fail "$name --help: status $status, or no usage on standard output alone"
  for option in --sanitise --bogus -z; do
    run "$name" "$option"
    [ "$status" = 2 ] && grep -q -- "$option" "$out/stderr" && [ ! -s "$out/stdout" ] ||
      fail "$name $option: status $status ($(head -c 200 "$out/stderr"))"
  done
done
# An argument the script takes but does not know, refused as early.
run profile no-such-family
[ "$status" = 2 ] && grep -q "unknown family no-such-family" "$out/stderr" ||
  fail "profile no-such-family: status $status ($(head -c 200 "$out/stderr"))"
[ "$scripts" -gt 0 ] || fail "no scripts in $tree/scripts"
[ "$failures" = 0 ] || exit 1
echo "$scripts scripts refuse what they do not know"
