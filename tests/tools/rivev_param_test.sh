#!/usr/bin/env bash
# rivev-param show / diff / check against the checked-in parameter files: exit codes and the
# lines that matter.
set -uo pipefail
tool=$1 fixtures=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect_exit() { # CODE CMD...
  local want=$1; shift
  "$@" >"$dir/out" 2>"$dir/err"
  local got=$?
  [ "$got" = "$want" ] || { cat "$dir/out" "$dir/err"; fail "$* exited $got, expected $want"; }
}

plain=$fixtures/params_plain.ini limits=$fixtures/params_limits.ini

expect_exit 0 "$tool" show "$plain"
grep -Eq '^ChanA Power +Value +2048$' "$dir/out" || fail "show: ChanA Power"
grep -Eq '^ChanA Evaluation condition +\(condition\) +IN0 high state, CH B1 under thres\., IN0 falling edge, CH B2 rising edge combined by AND$' "$dir/out" || fail "show: condition names"
grep -q 'Scanrate (µs)' "$dir/out" || fail "show: the µ printed in UTF-8"
expect_exit 0 "$tool" show "$limits"
grep -Eq '^ChanA Power +Value +2048  \[0\.\.4000\]$' "$dir/out" || fail "show: limits"

expect_exit 0 "$tool" diff "$plain" "$limits"  # limit items are no part of the set
sed -e 's/^Value = 2048/Value = 2047/' -e '/^\[ChanB IIR Filter\]/,/^\r$/d' "$plain" >"$dir/b.ini"
expect_exit 1 "$tool" diff "$plain" "$dir/b.ini"
grep -Eq '^powerA +2048 +2047$' "$dir/out" || fail "diff: powerA"
grep -Eq '^iirB\.initial_gain +946 +\(missing\)$' "$dir/out" || fail "diff: missing section"
[ "$(wc -l <"$dir/out")" = 20 ] || { cat "$dir/out"; fail "diff: one header and 19 rows"; }

expect_exit 0 "$tool" check "$limits"
sed -e 's/^Value = 2048/Value = 4001/' -e 's/^Value = 1900/Value = lots/' "$limits" >"$dir/c.ini"
expect_exit 1 "$tool" check "$dir/c.ini"
grep -q '\[ChanA Power\] Value = 4001 above Max. value 4000' "$dir/out" || fail "check: above"
grep -q '\[ChanB Power\] Value = lots: not an integer' "$dir/out" || fail "check: unreadable"
sed -e 's/^Value = 2048/Value = -1/' "$plain" >"$dir/d.ini"
expect_exit 1 "$tool" check "$dir/d.ini" --limits "$limits"
grep -q 'd.ini: \[ChanA Power\] Value = -1 below Min. value 0' "$dir/out" || fail "check: limits from another file"
expect_exit 0 "$tool" check "$plain"
grep -q 'no limits' "$dir/err" || fail "check: says when there are no limits"

printf '\x00\x01binary' >"$dir/bin.ini"
expect_exit 2 "$tool" show "$dir/bin.ini"
expect_exit 2 "$tool" diff "$plain" "$dir/nonexistent.ini"
expect_exit 2 "$tool" check "$plain" --limits
expect_exit 2 "$tool"
echo ok
