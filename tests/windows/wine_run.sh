# shellcheck shell=bash
# Sourced by run_hosts.sh and run_ibislint.sh: one run of a Windows program
# under Wine, told apart from a run that Wine did not carry to its end.
#
#   wine_run OUT ERR STATUSES END OWN PROGRAM ARGS...
#
# runs "$wine" PROGRAM ARGS... with standard output to OUT and standard error
# to ERR (the same file when OUT = ERR), and sets wine_status to its exit
# status. The run came to one of the program's own ends when its status is
# one of STATUSES (words) and either the end of its standard output matches
# the extended regular expression END (carriage returns taken out; a
# newline before the last line, so `(^|'$'\n'')LINE$` names the last line) or a
# line of its standard error matches OWN (a message of the program's own).
# Anything else (no start, a signal, a status of Wine's, output cut short) is
# Wine's failure, not the program's: the run is made once more, the first
# attempt's files kept as OUT.try1 and ERR.try1. When the second run fails
# too, a line says the Windows program did not run to its end, with what Wine
# wrote on standard error, wine_run adds 1 to wine_faults and returns 1; the
# caller fails then.
# Whatever came out of a run that did reach its end is left for the caller to
# compare: a real difference is not retried.
wine=${QUENRIX_WINE:-wine}
wineserver=${QUENRIX_WINESERVER:-wineserver}
wine_faults=0

wine_ended() { # OUT ERR STATUSES END OWN
  local status_ok="" s tail_text err_text
  for s in $3; do [ "$s" != "$wine_status" ] || status_ok=yes; done
  [ -n "$status_ok" ] || return 1
  tail_text=$(tail -c 512 "$1" | tr -d '\r')
  [[ $tail_text =~ $4 ]] && return 0
  err_text=$(tr -d '\r' <"$2")
  [[ $err_text =~ (^|$'\n')$5 ]]
}

wine_run() {
  local out=$1 err=$2 statuses=$3 end=$4 own=$5 try
  shift 5
  # Standard input from /dev/null: the callers' loops read their lists there,
  # and the programs Wine starts beside the first run keep what it inherits.
  for try in 1 2; do
    wine_status=0
    if [ "$out" = "$err" ]; then
      "$wine" "$@" >"$out" 2>&1 </dev/null || wine_status=$?
    else
      "$wine" "$@" >"$out" 2>"$err" </dev/null || wine_status=$?
    fi
    wine_ended "$out" "$err" "$statuses" "$end" "$own" && return 0
    if [ "$try" = 1 ]; then
      echo "WINE: $* ended early (status $wine_status), run again; what it wrote on stderr:"
      sed -n 1,20p "$err"
      cp "$out" "$out.try1"
      [ "$out" = "$err" ] || cp "$err" "$err.try1"
    fi
  done
  echo "WINE FAULT: the Windows program did not run to its end, twice: $* (status $wine_status);" \
       "what Wine wrote on stderr:"
  sed -n 1,20p "$err"
  wine_faults=$((wine_faults + 1))
  return 1
}

# One Wine server for all the runs of a script, listening before the first
# run and stopped when the script ends. A server started in the background
# without waiting can lose the start to the first run (seen under load); that
# run then starts one of its own, which Debian's wineserver makes go down soon
# after no Windows program runs (-p0), and a run whose server goes away ends
# with status 0 and no output. `wineserver -p` returns once its server
# listens; one already there for this prefix (left by a stopped run) is
# stopped first.
wine_server_start() {
  "$wineserver" -k >/dev/null 2>&1 || true
  if ! "$wineserver" -p >/dev/null 2>&1; then
    echo "WINE FAULT: $wineserver -p did not start a server for ${WINEPREFIX:-~/.wine}"
    exit 1
  fi
  trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
}
