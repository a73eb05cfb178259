# What every script of this folder shares; each sources it first, as
#   source "$(dirname "$0")/prelude.sh"
# It moves to the top of the tree (a script that takes paths from its caller
# sets keep_folder=1 before, and stays where it was called), and gives:
#   top                the top of the tree
#   usage [STATUS]     the script's opening comment (its usage), on standard
#                      output for status 0, else on standard error; exits
#   unknown_option OPT says so, with the usage, and exits with status 2
#   positional_only ARGS...  for a script whose arguments are all positional:
#                      -h and --help print the usage, any other option is
#                      refused (after "--" every word is an argument; the
#                      script then drops the "--" itself)
#   jobs               the processors this script may use, for builds
#   strict             the CMake option that makes a missing reference
#                      (GoogleTest, MPFR, POV-Ray) fail the configuration
#                      under CI=true, and not otherwise: every configure
#                      passes it, ON or OFF, so that a CI run's ON left in
#                      the cache never holds for a later run without CI
#   need               the Debian packages still missing; install_needs
#                      installs them when run as root on Debian (the tests
#                      that need what stays missing skip or fail, and say
#                      so)
#   fuzzer_runtime     whether clang++ has libFuzzer's runtime
script_name=$(basename "$0")
top=$(cd "$(dirname "$0")/.." && pwd)
[ "${keep_folder:-0}" = 1 ] || cd "$top"

usage() {
  local status=${1:-2}
  # The comment from the second line up to the first line that is not one.
  if [ "$status" = 0 ]; then
    sed -n '2,/^[^#]/{/^#/!q;s/^# \{0,1\}//;p}' "$0"
  else
    sed -n '2,/^[^#]/{/^#/!q;s/^# \{0,1\}//;p}' "$0" >&2
  fi
  exit "$status"
}

unknown_option() {
  echo "$script_name: unknown option $1" >&2
  usage 2
}

positional_only() {
  local arg
  for arg in "$@"; do
    case $arg in
      --) return 0 ;;
      -h | --help) usage 0 ;;
      -?*) unknown_option "$arg" ;;
    esac
  done
}

# nproc counts the processors this process may run on (taskset, cgroups).
jobs=$(nproc 2>/dev/null || echo 2)

strict=(-DARBOLITH_REQUIRE_REFERENCES=OFF)
[ "${CI:-}" = true ] && strict=(-DARBOLITH_REQUIRE_REFERENCES=ON)

need=()
install_needs() {
  bash scripts/install-missing "${need[@]}" || true
}

# Asked of the compiler, wherever its version keeps the runtime.
fuzzer_runtime() {
  local dir
  dir=$(clang++ -print-resource-dir 2>/dev/null) || return 1
  compgen -G "$dir/lib/*/libclang_rt.fuzzer*.a" >/dev/null
}
