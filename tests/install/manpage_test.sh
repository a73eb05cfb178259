#!/usr/bin/env bash
# A manual page must format without a single warning, by groff with every
# warning on and by man itself, and hold the sections its readers look for.
# It names the installed files by their place in the prefix, not by the
# prefix the build was configured for, which `cmake --install --prefix`
# and the Debian package do not keep.
#   manpage_test.sh PAGE PREFIX
set -uo pipefail
page=$1 prefix=$2
status=0
fail() { echo "FAIL: $*"; status=1; }
need() {
  command -v "$1" >/dev/null && return 0
  # A skip is a failure in CI, which installs them (scripts/test).
  echo "$1 is not installed (apt-get install $2)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
need groff groff
need man man-db

warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff exited $?"
[ -z "$warnings" ] || fail "groff -ww -man -z warns:"$'\n'"$warnings"
# man formats with its own preprocessors and line length; its warnings go
# to standard error.
warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) \
  || fail "man -l exited $?"
[ -z "$warnings" ] || fail "man --warnings -l warns:"$'\n'"$warnings"

text=$(MANWIDTH=80 man -E ascii -l "$page" 2>/dev/null)
wanted=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO")
[ "$(basename "$page")" = arbolith.1 ] && wanted+=("THE SEED LANGUAGE" SIGNALS)
for section in "${wanted[@]}"; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done
grep -q "povray(1)" <<<"$text" || fail "SEE ALSO does not name povray(1)"
grep -q "share/arbolith/view.pov" <<<"$text" || fail "FILES does not name share/arbolith/view.pov"
! grep -qF "$prefix/share" "$page" || fail "the page names the configured prefix $prefix:"$'\n'"$(grep -F "$prefix/share" "$page")"
exit "$status"
