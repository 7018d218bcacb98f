#!/usr/bin/env bash
# Tests of wine_run.sh with a stand-in for wine that plays, call by call, the
# runs a case gives it: which runs count as the program's own end, which are
# made again, and what is said when a run fails twice.
# usage: wine_run_test.sh WINE_RUN_SH
set -uo pipefail
helper=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in: call N plays line N of $PLAN, "STATUS|STDOUT|STDERR" with
# printf escapes; a status of "kill" ends it by a signal.
cat >"$work/wine" <<'EOF'
#!/usr/bin/env bash
n=$(( $(cat "$PLAN.calls" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$PLAN.calls"
IFS='|' read -r status out err < <(sed -n "${n}p" "$PLAN")
printf '%b' "$out"
printf '%b' "$err" >&2
[ "$status" = kill ] && kill -KILL $$
exit "$status"
EOF
chmod +x "$work/wine"

report='banner\nW1403 (line 29) - a warning\n\nFile Failed\n'
end=$'(^|\n)File (Passed|Failed)$'
failures=0 cases=0

# usage: check NAME COMBINED PLAN RESULT CALLS SAID [OUT]
# COMBINED: "yes" for one file for both streams. RESULT: what wine_run
# returns, then wine_status and wine_faults ("0 1 0"). CALLS: how many runs.
# SAID: a pattern that what wine_run printed matches ("" for nothing printed).
# OUT: the output file's text after it, when given.
check() {
  local name=$1 combined=$2 plan=$3 result=$4 calls=$5 said=$6 want_out=${7-}
  cases=$((cases + 1))
  local dir=$work/$cases
  mkdir -p "$dir"
  printf '%s\n' "$plan" >"$dir/plan"
  local err=$dir/run.err
  [ "$combined" = yes ] && err=$dir/run.out
  local got
  got=$(cd "$dir" && PLAN=$dir/plan QUENRIX_WINE=$work/wine QUENRIX_WINESERVER=false bash -c '
          source "$1"
          wine_run "$2" "$3" "0 1 2" "$4" "checker: " program.exe -c file.ibs
          echo "result $? $wine_status $wine_faults"' _ "$helper" "$dir/run.out" "$err" "$end")
  local said_text=${got%result*} got_result=${got##*result }
  local got_calls
  got_calls=$(cat "$dir/plan.calls")
  local ok=yes
  [ "$got_result" = "$result" ] || ok=
  [ "$got_calls" = "$calls" ] || ok=
  if [ -z "$said" ]; then [ -z "$said_text" ] || ok=; else [[ $said_text =~ $said ]] || ok=; fi
  if [ -n "${7+set}" ]; then [ "$(cat "$dir/run.out")" = "$(printf '%b' "$want_out")" ] || ok=; fi
  if [ "$calls" = 2 ] && [ ! -e "$dir/run.out.try1" ]; then ok=; fi
  if [ -z "$ok" ]; then
    failures=$((failures + 1))
    echo "FAILED: $name: result $got_result (expected $result), $got_calls runs (expected $calls)"
    echo "  said: $said_text"
    echo "  output: $(cat "$dir/run.out")"
  fi
}

# The program's own ends: its report's last line, or its own message.
check "a whole report" no "1|$report|" "0 1 0" 1 "" "$report"
check "a whole report that differs is left to the comparison" no "0|other words\nFile Passed\n|" \
  "0 0 0" 1 "" 'other words\nFile Passed'
check "its own refusal on stderr" no "2||checker: cannot read file.ibs\n" "0 2 0" 1 ""
check "its own refusal, both streams in one file" yes "2||checker: cannot read file.ibs\n" "0 2 0" 1 ""
check "a report ending in carriage returns" no "0|banner\r\nFile Passed\r\n|" "0 0 0" 1 ""

# Wine's ends: made again once; the second run's output is the one kept.
check "no output at all, then a whole report" no "1||wine: could not load kernel32.dll\n
1|$report|" "0 1 0" 2 "WINE: .*program.exe -c file.ibs ended early \(status 1\).*could not load kernel32" "$report"
check "killed by a signal, then a whole report" no "kill|banner\n|
1|$report|" "0 1 0" 2 "ended early \(status 137\)"
check "a status the program never gives" no "5|$report|
1|$report|" "0 1 0" 2 "ended early \(status 5\)"
check "a report cut short" no "0|banner\nW1403 (line 29)|
0|$report|" "0 0 0" 2 "ended early \(status 0\)"
check "a message that is not the program's own" no "2||wine: cannot find program.exe\n
1|$report|" "0 1 0" 2 "ended early"

# Twice: said as Wine's failure, with what Wine wrote, and counted.
check "no output, twice" no "1||wine: could not load kernel32.dll\n
1||wine: server exited\n" "1 1 1" 2 \
  "WINE FAULT: the Windows program did not run to its end, twice: .*program.exe -c file.ibs \(status 1\).*wine: server exited"
check "killed, twice, both streams in one file" yes "kill||
kill||" "1 137 1" 2 "WINE FAULT"

echo "$cases cases, $failures failed"
[ "$failures" -eq 0 ]
