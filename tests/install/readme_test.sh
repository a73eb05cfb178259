#!/usr/bin/env bash
# The README as a new user reads it: short, the program, its build command
# and a session on its first screen, and nothing in it that the program,
# the manual page or the tree would contradict.
#   readme_test.sh SOURCE PROGRAM
# SOURCE is the source tree, PROGRAM the built arbolith.
set -uo pipefail
source_tree=$1 program=$2
readme=$source_tree/README.md
status=0
fail() { echo "FAIL: $*"; status=1; }

lines=$(wc -l <"$readme")
[ "$lines" -le 200 ] || fail "the README has $lines lines, more than 200"

# The figures' page is held short by replacing older figures, not by
# long lines: at most 300 lines, its prose within 80 columns (tables and
# code blocks aside, which cannot be wrapped).
figures=$source_tree/docs/performance.md
lines=$(wc -l <"$figures")
[ "$lines" -le 300 ] || fail "docs/performance.md has $lines lines, more than 300"
wide=$(perl -CSD -ne 'print "$.\n" if length($_) > 81 && !/^(\||    )/' "$figures" | head -3 | tr '\n' ' ')
[ -z "$wide" ] || fail "docs/performance.md has prose past 80 columns on lines $wide"

# The first screen: what it does, the build command, a session.
build_command='    cmake -S . -B build && cmake --build build -j && ./build/arbolith'
test_command='    bash scripts/test'
first=$(head -40 "$readme")
grep -qxF -- "$build_command" <<<"$first" || fail "the first 40 lines hold no build command '$build_command'"
grep -qxF -- '    $ ./build/arbolith' <<<"$first" || fail "the first 40 lines hold no session"
grep -qxF -- "$test_command" "$readme" || fail "the README has no test command '$test_command'"
# CI runs the README's test command as its first step.
grep -qxF "step ${test_command#    }" "$source_tree/.ci/run" \
  || fail ".ci/run does not run the README's test command '${test_command#    }'"

# The session is the golden one of tests/runs.table, as a terminal shows
# it: each answer typed after its prompt.
session=$(sed -n '/^    \$ \.\/build\/arbolith$/,/^$/p' "$readme" | sed '1d;$d' | sed 's/^    //')
golden=$source_tree/tests/runs/readme_session.console
want=$(awk 'NR == 1 { print; print "d[ld]d"; next }
            { sub(/^enter depth\(up to 10\): /, "enter depth(up to 10): 2\n"); print }' "$golden")
want="$want""q"
[ "$session" = "$want" ] || fail "the README's session is"$'\n'"$session"$'\n'"where the program gives"$'\n'"$want"
# Every line of its Plant.inc is a line of the golden file (read whole
# first: see the sections below).
golden_plant=$(tr -d '\r' <"$source_tree/tests/runs/readme_session.inc")
sed -n '/^    #declare Plant =/,/^    }$/p' "$readme" | sed 's/^    //' | while IFS= read -r line; do
  [ "$line" = "   ..." ] && continue
  grep -qxF -- "$line" <<<"$golden_plant" \
    || echo "FAIL: the README's Plant.inc line '$line' is not the program's"
done | grep . && status=1

# Every option the README gives the program is one its help knows, and
# every option of the help is in the manual page; every signal the README
# names is in the manual page.
help=$("$program" --help)
# The manual page's source with roff's minus signs plain.
manual=$(sed 's/\\-/-/g' "$source_tree/man/arbolith.1.in")
options=$(grep -oE '(^|[^-])arbolith( +(-[a-zA-Z-]+|[^-|#`)][^ |#`)]*))*' "$readme" | grep -oE ' --?[a-zA-Z][a-zA-Z-]*' | sort -u)
[ -n "$options" ] || fail "no option of the program found in the README"
for option in $options; do
  grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$help" || fail "the README names $option, which --help does not"
done
# Each section is taken whole before grep reads it: grep -q ends at its
# first match, and under pipefail a writer still writing into the pipe
# would fail the test at random.
manual_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH [A-Z]/p' <<<"$manual")
manual_signals=$(sed -n '/^\.SH SIGNALS/,/^\.SH [A-Z]/p' <<<"$manual")
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -qE -- "^\.[A-Z]{1,2} .*$option( |\"|\$)" <<<"$manual_options" \
    || fail "--help names $option, which the manual page's OPTIONS does not"
done
for signal in $(grep -oE 'SIG[A-Z]+' "$readme" | sort -u); do
  grep -qw "$signal" <<<"$manual_signals" || fail "the README names $signal, which the manual page's SIGNALS does not"
done

# The README's usage lines and the manual page's SYNOPSIS give each form
# (the dialogue, -s, -l) the same options, and together every option of
# the usage line of --help.
form_options() { grep -oE -- '(^|[][ |])--?[a-z][a-z-]*' | sed 's/^[][ |]//' | sort -u | tr '\n' ' '; }
readme_forms=$(sed -n '/^## From a script/,/^`-s`/p' "$readme" | grep '^    arbolith ' | sed 's/#.*//')
manual_forms=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH [A-Z]/p' <<<"$manual" | sed '1d;$d' | tr '\n' ' ' \
  | sed 's/\.br/\n/g; s/\.[A-Z]* //g; s/ \([]|]\)/\1/g' | sed 's/^ *//' | grep -v -- '--help')
for form in '' '-s' '-l'; do
  pick() { if [ -z "$form" ]; then grep -vE -- '^ *arbolith -[sl] '; else grep -E -- "^ *arbolith $form "; fi; }
  in_readme=$(pick <<<"$readme_forms" | form_options)
  in_manual=$(pick <<<"$manual_forms" | form_options)
  [ -n "$in_readme" ] && [ "$in_readme" = "$in_manual" ] \
    || fail "the form 'arbolith ${form:-(dialogue)}' has the options '$in_readme' in the README, '$in_manual' in the manual page's SYNOPSIS"
done
usage_options=$(sed -n '/^Usage:/,/--version/p' <<<"$help" | form_options)
for option in $usage_options; do
  case $option in --help | --version) continue ;; esac
  grep -qw -- "$option" <<<"$(form_options <<<"$readme_forms")" \
    || fail "the usage of --help names $option, which no usage line of the README does"
done

# Every link of the README leads to a file of the tree, and to a heading
# of it where it names one.
slug() { tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'; }
for link in $(grep -oE '\]\([^)#]*(#[^)]*)?\)' "$readme" | sed 's/^](//; s/)$//'); do
  case $link in http*) continue ;; esac
  file=${link%%#*} anchor=
  file=${file:-README.md}
  [ "$file" != "$link" ] && anchor=${link#*#}
  [ -e "$source_tree/$file" ] || { fail "the README links to $file, which is not there"; continue; }
  if [ -n "$anchor" ]; then
    headings=$(sed -n 's/^#\{1,6\} //p' "$source_tree/$file" | slug)
    grep -qxF -- "$anchor" <<<"$headings" \
      || fail "the README links to $file#$anchor, a heading $file does not have"
  fi
done
exit "$status"
