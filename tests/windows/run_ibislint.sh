#!/usr/bin/env bash
# Runs the Linux checker and, under Wine, the Windows checker over every
# .ibs, .pkg, .ebd and .ami file of the given directories, each file from its
# own directory with the same relative name, and compares their standard
# output and exit status byte for byte. A file in a subdirectory is also given
# to the Windows checker in the Windows form (backslashes): its output is then
# the Linux one with that directory's name in the Windows form. Every
# difference is listed; the exit status is 1 when there is any. A Windows run
# that Wine did not carry to its end is run again (wine_run.sh); one that
# fails twice is listed as that, and fails the test as a difference does.
# Each run's standard error is kept in OUTDIR beside its output.
# usage: run_ibislint.sh OUTDIR LINUX_IBISLINT WINDOWS_IBISLINT_EXE DIR...
# QUENRIX_WINE and QUENRIX_WINESERVER name the Wine to use (default wine and
# wineserver).
set -uo pipefail
source "$(dirname "$0")/wine_run.sh"
out=$1 linux=$2 windows=$3
shift 3
rm -rf "$out"
mkdir -p "$out"

wine_server_start

# The checker's report of one file ends with its verdict; its statuses are
# 0, 1 and 2, and its own messages on standard error start with its name.
checker_end=$'(^|\n)File (Passed|Failed)$'
# usage: windows_check OUTFILE NAME: the Windows checker on NAME, from the
# current directory, its status appended to OUTFILE as the Linux one is.
windows_check() {
  if wine_run "$1" "$1.err" "0 1 2" "$checker_end" "ibislint: " "$windows" -n -c "$2"; then
    echo "exit $wine_status" >>"$1"
  else
    echo "did not run to its end" >>"$1"
    return 1
  fi
}

# usage: compare EXPECTED GOT LABEL
compare() {
  checked=$((checked + 1))
  if ! cmp -s "$1" "$2"; then
    differ=$((differ + 1))
    echo "DIFFERS$3"
    diff "$1" "$2" | head -20
  fi
}

checked=0 differ=0 faults=0
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r rel; do
    key=$(printf '%s' "$(basename "$dir")/$rel" | tr '/' '_')
    (cd "$dir" && "$linux" -n -c "$rel" >"$out/$key.linux" 2>"$out/$key.linux.err"; echo "exit $?" >>"$out/$key.linux")
    if (cd "$dir" && windows_check "$out/$key.win" "$rel"); then
      compare "$out/$key.linux" "$out/$key.win" ": $dir/$rel"
    else
      faults=$((faults + 1))
    fi
    if [[ $rel == */* ]]; then
      dir_unix=${rel%/*}
      winrel=${rel//\//\\}
      D=$dir_unix DW=${dir_unix//\//\\} perl -pe 's/\Q$ENV{D}\E\//$ENV{DW}\\/g' \
        "$out/$key.linux" >"$out/$key.winsep.expected"
      if (cd "$dir" && windows_check "$out/$key.winsep" "$winrel"); then
        compare "$out/$key.winsep.expected" "$out/$key.winsep" " (Windows form $winrel): $dir/$rel"
      else
        faults=$((faults + 1))
      fi
    fi
  done < <(cd "$dir" && find . -type f \( -name '*.ibs' -o -name '*.pkg' -o -name '*.ebd' -o -name '*.ami' \) \
             | sed 's|^\./||' | LC_ALL=C sort)
done
echo "$checked runs compared, $differ differ, $faults of the Windows checker not run to their end"
[ "$checked" -gt 0 ] && [ "$differ" -eq 0 ] && [ "$faults" -eq 0 ]
