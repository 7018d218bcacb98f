#!/usr/bin/env bash
# Runs the hosts against the Linux libraries and, under Wine, against the
# Windows DLLs, and leaves every output in OUTDIR for the comparison tests:
#   <name>.linux.out/.err and <name>.win.out/.err
# usage: run_hosts.sh OUTDIR LINUX_AMI_DUMP LINUX_AMIHOST VESKARO_SO TOLVANE_SO
#                     LINUX_FILE_SERVICES WIN32_BUILD_DIR
# QUENRIX_WINE and QUENRIX_WINESERVER name the Wine to use (default wine and
# wineserver). A Windows run that Wine did not carry to its end is run again
# (wine_run.sh); one that fails twice is named, and the script exits 1.
set -euo pipefail
source "$(dirname "$0")/wine_run.sh"
out=$1 dump=$2 host=$3 rx_so=$4 tx_so=$5 files=$6 win=$7
dlls=$win/models/windows
mkdir -p "$out"
rm -f "$out"/*.out "$out"/*.err "$out"/*.run "$out"/*.try1

# The receiver drive of amihost: a short PRBS run in blocks, written exactly
# enough to compare.
host_args=(--bits 1200 --block 1000 --settle-bits 300)

"$dump" rx "$rx_so" >"$out/dump_rx.linux.out" 2>"$out/dump_rx.linux.err"
"$dump" tx "$tx_so" >"$out/dump_tx.linux.out" 2>"$out/dump_tx.linux.err"
"$host" --model "$rx_so" "${host_args[@]}" >"$out/host_rx.linux.out" 2>"$out/host_rx.linux.err"
"$host" --model "$tx_so" --params "(usb3_tx)" >"$out/host_tx.linux.out" 2>"$out/host_tx.linux.err"
rm -rf "$out/files.linux" "$out/files.win"
mkdir -p "$out/files.linux" "$out/files.win"
"$files" "$out/files.linux" >"$out/files.linux.out" 2>"$out/files.linux.err"

wine_server_start
# Wine finds a DLL named without a path in the current directory.
cd "$dlls"
# How each program ends a run of its own: its statuses, the last lines of its
# report, the start of its own messages on standard error.
dump_end=$'(^|\n)== close_null\nclose -?[0-9]+$'
host_end=$'(^|\n)AMI_Close returned -?[0-9]+$'
win_dump() { wine_run "$1" "$2" "0 2" "$dump_end" "(ami_dump: |usage: ami_dump)" \
                      "$win/tests/windows/driver/ami_dump.exe" "${@:3}"; }
win_host() { wine_run "$1" "$2" "0 1 2" "$host_end" "amihost: " \
                      "$win/tools/amihost/amihost.exe" "${@:3}"; }
# (A run that fails twice is counted in wine_faults; the script goes on to
# the end, then fails.)
win_dump "$out/dump_rx.win.out" "$out/dump_rx.win.err" rx Veskaro.dll || true
win_dump "$out/dump_tx.win.out" "$out/dump_tx.win.err" tx Tolvane.dll || true
# The same in a host that sets the runtime's German locale first.
win_dump "$out/dump_rx_german.win.out" "$out/dump_rx_german.win.err" rx Veskaro.dll German || true
win_dump "$out/dump_tx_german.win.out" "$out/dump_tx_german.win.err" tx Tolvane.dll German || true
# Both streams in one log, the host's standard output with a full buffer and
# with none: the DLLs' messages must stand in the same place in both.
for dll in Veskaro.dll Tolvane.dll; do
  for buffering in buffered unbuffered; do
    log=$out/order_${dll%.dll}_$buffering.win.out
    wine_run "$log" "$log" "0" $'(^|\n)end$' "(message_order: |usage: message_order)" \
             "$win/tests/windows/driver/message_order.exe" "$dll" "$buffering" || true
  done
done
# The models' number reader and writer against the Windows C library.
wine_run "$out/numbers.win.out" "$out/numbers.win.err" "0 1" \
         $'(^|\n)writer: [0-9]+ doubles, [0-9]+ written otherwise than %g$' "(number_check: |usage: number_check)" \
         "$win/tests/windows/driver/number_check.exe" 200000 || true
win_host "$out/host_rx.win.out" "$out/host_rx.win.err" --model Veskaro.dll "${host_args[@]}" || true
win_host "$out/host_tx.win.out" "$out/host_tx.win.err" --model Tolvane.dll --params "(usb3_tx)" || true
# Both streams of one run in one file, its status after them, as the
# refusals are compared.
win_host_status() { # OUT ARGS...
  local run=$1.run
  if win_host "$run" "$run" "${@:2}"; then
    cat "$run" >>"$1"
    echo "exit $wine_status" >>"$1"
  else
    echo "did not run to its end" >>"$1"
  fi
}
# The host's checks of its outputs, under the Windows rules for names: one
# file whatever the case of its name or the way its folder is written. Each
# is refused before anything is loaded; the status follows what it said.
: >"$out/host_refusals.win.out"
for refusal in "--wave-csv veskaro.DLL" "--clock-csv .\\Veskaro.dll" \
               "--wave-csv a.csv --clock-csv .\\A.CSV" "--impulse-csv absent\\i.csv" \
               "--clock-csv ..\\..\\tools\\amihost\\amihost.exe"; do
  # shellcheck disable=SC2086 # each refusal is its words
  win_host_status "$out/host_refusals.win.out" --model Veskaro.dll $refusal
done
# An output that is the file standard output or standard error writes to,
# that file opened by a launcher that lets others write it, as a shell may
# (Wine gives no identity for a stream inherited from a Unix descriptor):
# refused before anything is loaded. The file, then the launcher's own two
# streams, then the status.
: >"$out/host_streams.win.out"
for stream in out err; do
  file=$out/host_stream_$stream.txt
  option=--clock-csv
  [ "$stream" = out ] || option=--wave-csv
  : >"$file"
  if wine_run "$out/host_stream.run" "$out/host_stream.run" "2" '^$' "amihost: " \
              "$win/tests/windows/driver/std_stream.exe" "$stream" "$file" \
              "$win/tools/amihost/amihost.exe" --model Veskaro.dll "$option" "$file"; then
    cat "$file" "$out/host_stream.run" >>"$out/host_streams.win.out"
    echo "exit $wine_status" >>"$out/host_streams.win.out"
  else
    echo "did not run to its end" >>"$out/host_streams.win.out"
  fi
done
# A CSV the disk cannot hold (Wine's full device takes no byte): the last
# line on stderr and the status, for each of the three outputs.
: >"$out/host_full.win.out"
for option in --wave-csv --clock-csv --impulse-csv; do
  if win_host "$out/host_full.run" "$out/host_full.win.err" --model Veskaro.dll --bits 200 \
              "$option" /dev/full; then
    tail -n 1 "$out/host_full.win.err" >>"$out/host_full.win.out"
    echo "exit $wine_status" >>"$out/host_full.win.out"
  else
    echo "did not run to its end" >>"$out/host_full.win.out"
  fi
done
# A module the process has loaded that opens for writing (a DLL of Wine's,
# which maps its own code): refused once the libraries are loaded, and left
# as it was.
system_dll="${WINEPREFIX:-$HOME/.wine}/drive_c/windows/system32/kernel32.dll"
cp "$system_dll" "$out/kernel32.dll.before"
: >"$out/host_loaded.win.out"
win_host_status "$out/host_loaded.win.out" --model Veskaro.dll --wave-csv 'C:\windows\system32\kernel32.dll'
if cmp -s "$system_dll" "$out/kernel32.dll.before"; then
  echo "kernel32.dll unchanged" >>"$out/host_loaded.win.out"
else
  echo "kernel32.dll changed" >>"$out/host_loaded.win.out"
  cp "$out/kernel32.dll.before" "$system_dll"
fi
# The file services take the Windows form of the work directory (Wine's Z:
# drive is the Unix root).
windir="Z:$(printf '%s' "$out/files.win" | tr '/' '\\')"
wine_run "$out/files.win.out" "$out/files.win.err" "0 2" $'(^|\n)reopen_bare_name: \\[-?[0-9]+\\]$' \
         "(file_services: |usage: file_services)" "$win/tests/windows/driver/file_services.exe" "$windir" ||
  true
echo "host outputs written to $out"
if [ "$wine_faults" -gt 0 ]; then
  echo "$wine_faults of the Windows runs did not run to their end"
  exit 1
fi
