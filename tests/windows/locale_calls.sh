#!/usr/bin/env bash
# Neither DLL calls a locale function of the C runtime, neither while Windows
# loads it nor in its AMI calls: ami_dump (which sets no locale when it is
# given none) drives each DLL under Wine's relay trace, which logs every call
# into the runtime's DLLs, whoever makes it, and no call of a function with
# "locale" in its name may appear. The import-table count of the other runs
# starts only after LoadLibrary; this sees the load too.
# usage: locale_calls.sh WIN_BUILD_DIR
# QUENRIX_WINE and QUENRIX_WINESERVER name the Wine to use.
set -euo pipefail
source "$(dirname "$0")/wine_run.sh"
win=$1
dump=$win/tests/windows/driver/ami_dump.exe
wine_server_start
# The trace of every call would run to hundreds of MB: only the C runtime's
# functions are traced. Only a relay run reads this setting.
"$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
  /d 'msvcrt.*;ucrtbase.*' /f </dev/null >/dev/null 2>&1 ||
  { echo "WINE FAULT: the relay trace's setting could not be written"; exit 1; }
cd "$win/models/windows"
dump_end=$'(^|\n)== close_null\nclose -?[0-9]+$'
failed=0
for run in "rx Veskaro.dll" "tx Tolvane.dll"; do
  read -r kind dll <<<"$run"
  calls=$(mktemp) out=$(mktemp) trace=$(mktemp)
  ran=""
  for try in 1 2; do
    # (A file, not a pipe: the processes Wine starts beside the run keep
    # its standard error open long after it ends.)
    status=0
    WINEDEBUG=+relay "$wine" "$dump" "$kind" "$dll" </dev/null >"$out" 2>"$trace" || status=$?
    grep -aE 'Call (msvcrt|ucrtbase)\.[A-Za-z0-9_]+\(' "$trace" >"$calls" || true
    if [ "$status" -eq 0 ] && [[ $(tail -c 512 "$out" | tr -d '\r') =~ $dump_end ]]; then
      ran=yes
      break
    fi
  done
  if [ -z "$ran" ]; then
    echo "WINE FAULT: ami_dump $kind $dll did not run to its end under the relay trace"
    failed=1
  elif ! [ -s "$calls" ]; then
    # The host and the DLL call the runtime all along: a trace without
    # those calls saw nothing.
    echo "FAIL: the relay trace of ami_dump $kind $dll shows no call of the C runtime"
    failed=1
  elif grep -qE '\.[A-Za-z0-9_]*locale[A-Za-z0-9_]*\(' "$calls"; then
    echo "FAIL: $dll called the C runtime's locale functions:"
    grep -E '\.[A-Za-z0-9_]*locale[A-Za-z0-9_]*\(' "$calls" | head -n 20
    failed=1
  else
    echo "$dll: no locale call while loaded or in its AMI calls"
  fi
  rm -f "$calls" "$out" "$trace"
done
exit "$failed"
