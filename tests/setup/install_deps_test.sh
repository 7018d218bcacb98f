#!/usr/bin/env bash
# Tests of cmake/install-deps.sh on made-up machines: PATH holds only
# stand-ins, so the tools a case leaves out are missing, and apt-get, sudo,
# dpkg, id and the 32-bit probe are programs that write what they were asked
# into a log. Nothing is installed; the real apt-get is never reached.
# usage: install_deps_test.sh INSTALL_DEPS_SCRIPT
set -uo pipefail
script=$1
real_bash=$BASH
real_env=$(command -v env)
# The log shows where the script itself sets it.
unset DEBIAN_FRONTEND SUDO_STANDIN
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Everything a machine can have, by the words the cases use: the commands,
# the files the script looks for, what dpkg knows, who runs it, and whether
# the kernel starts 32-bit programs.
all="cmake g++ make clang++ perl localedef i18n mingw32 wine gtest benchmark fuzzer wine32 i386 kernel32 apt root"
declare -A command_of=([mingw32]=i686-w64-mingw32-g++ [mingw64]=x86_64-w64-mingw32-g++)
declare -A file_of=(
  [gtest]=usr/include/gtest/gtest.h
  [benchmark]=usr/include/benchmark/benchmark.h
  [fuzzer]=usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a
  [i18n]=usr/share/i18n/locales/de_DE
  [wine64]=usr/lib/wine/wine64)

failures=0 cases=0

# usage: machine WORDS: "all" stands for every word above, "-w" takes w out.
machine_words() {
  local w out=" "
  for w in $1; do
    case $w in
      all) out+="$all " ;;
      -*) out=${out// ${w#-} / } ;;
      *) out+="$w " ;;
    esac
  done
  echo "$out"
}

standin() { # NAME BODY
  printf '#!%s\n%s\n' "$real_bash" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}

# usage: check NAME MODE MACHINE STATUS CALLS [STDERR]
# CALLS: the log, one call a line ("sudo " before a call made through sudo,
# "probe" for the 32-bit check); STDERR: the whole standard error.
check() {
  local name=$1 mode=$2 words status=$4 calls=$5 stderr=${6:-} w got_status got_calls got_err
  words=$(machine_words "$3")
  cases=$((cases + 1))
  local dir=$work/$cases
  bin=$dir/bin
  local root=$dir/root log=$dir/log
  mkdir -p "$bin" "$root"
  : >"$log"
  ln -s "$real_env" "$bin/env"
  has() { [[ $words == *" $1 "* ]]; }
  for w in cmake g++ make clang++ perl localedef mingw32 mingw64 wine; do
    has "$w" && standin "${command_of[$w]:-$w}" "exit 0"
  done
  for w in "${!file_of[@]}"; do
    if has "$w"; then mkdir -p "$root/$(dirname "${file_of[$w]}")" && : >"$root/${file_of[$w]}"; fi
  done
  local as="\${SUDO_STANDIN:+sudo }"
  if has apt; then
    standin apt-get "echo \"$as\${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=\$DEBIAN_FRONTEND }apt-get \$*\" >>'$log'"
    standin dpkg "case \$* in
  '-s wine32:i386') exit $(has wine32 && echo 0 || echo 1) ;;
  --print-foreign-architectures) $(has i386 && echo 'echo i386' || echo :) ;;
  *) echo \"${as}dpkg \$*\" >>'$log' ;;
esac"
  fi
  standin id "[ \"\$*\" = -u ] && echo $(has root && echo 0 || echo 1000)"
  if has sudo || has sudo-asks; then
    standin sudo "[ \"\$1\" = -n ] || { echo \"sudo without -n: \$*\" >>'$log'; exit 1; }
shift
[ \"\$*\" = true ] && exit $(has sudo && echo 0 || echo 1)
SUDO_STANDIN=1 exec \"\$@\""
  fi
  standin probe "echo probe >>'$log'; exit $(has kernel32 && echo 0 || echo 1)"

  got_err=$(PATH=$bin QUENRIX_DEPS_ROOT=$root QUENRIX_NATIVE_32BIT=$bin/probe \
            "$real_bash" "$script" "$mode" 2>&1 >"$dir/stdout")
  got_status=$?
  got_calls=$(cat "$log")
  if [ "$got_status" != "$status" ] || [ "$got_calls" != "$calls" ] || [ "$got_err" != "$stderr" ]; then
    failures=$((failures + 1))
    echo "FAILED: $name ($mode on: $words)"
    echo "  status $got_status, expected $status"
    echo "  calls:"; sed 's/^/    /' <<<"$got_calls"
    echo "  expected calls:"; sed 's/^/    /' <<<"$calls"
    echo "  stderr: $got_err"
    [ "$got_err" = "$stderr" ] || echo "  expected stderr: $stderr"
  fi
}

update="apt-get update -qq"
install="DEBIAN_FRONTEND=noninteractive apt-get install -y -qq"

# Nothing missing: no apt-get at all, not even an update.
check "all there" tests "all" 0 "probe"
check "all there, 64-bit Wine where 32-bit cannot start" tests "all -kernel32 mingw64 wine64" 0 "probe"
check "demo: all it needs" demo "cmake g++ make apt root" 0 ""

# Each missing piece asks for its own packages, after an update.
for c in "cmake:cmake" "g++:g++" "make:make" "clang++:clang" "perl:perl" "localedef:locales" "i18n:locales" \
         "fuzzer:libclang-rt-dev" \
         "gtest:libgtest-dev" "benchmark:libbenchmark-dev" "mingw32:g++-mingw-w64-i686"; do
  check "missing ${c%%:*}" tests "all -${c%%:*}" 0 "probe
$update
$install ${c#*:}"
done
# 32-bit Wine: the probe waits for it to be installed.
check "missing wine" tests "all -wine" 0 "$update
$install wine wine32:i386
probe"
check "missing wine32" tests "all -wine32" 0 "$update
$install wine wine32:i386
probe"
check "missing wine and the i386 architecture" tests "all -wine -wine32 -i386" 0 "dpkg --add-architecture i386
$update
$install wine wine32:i386
probe"
check "32-bit programs cannot start" tests "all -kernel32" 0 "probe
$update
$install g++-mingw-w64-x86-64 wine64"
check "32-bit programs cannot start, only wine64 missing" tests "all -kernel32 mingw64" 0 "probe
$update
$install wine64"

# A fresh machine (perl and localedef come with the base system, the locale
# sources do not): one update, then the 32-bit set, then what the probe
# finds missing.
check "fresh machine" tests "apt root kernel32 perl localedef" 0 "dpkg --add-architecture i386
$update
$install cmake g++ make clang locales libclang-rt-dev libgtest-dev libbenchmark-dev g++-mingw-w64-i686 wine wine32:i386
probe"
check "fresh machine, no 32-bit" tests "apt root perl localedef" 0 "dpkg --add-architecture i386
$update
$install cmake g++ make clang locales libclang-rt-dev libgtest-dev libbenchmark-dev g++-mingw-w64-i686 wine wine32:i386
probe
$install g++-mingw-w64-x86-64 wine64"
check "demo on a fresh machine" demo "apt root" 0 "$update
$install cmake g++ make"
check "demo, tools of the tests missing" demo "all -clang++ -gtest -wine -mingw32 -i18n" 0 ""

# Not root: through sudo when it asks for no password, else one line.
check "sudo" tests "all -root sudo -cmake -wine -wine32 -i386" 0 "sudo dpkg --add-architecture i386
sudo $update
sudo $install cmake wine wine32:i386
probe"
check "sudo asks for a password" tests "all -root sudo-asks -cmake -wine -wine32 -i386" 1 "" \
  "run_tests.sh: missing cmake, 32-bit Wine; install them with: sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install cmake wine wine32:i386"
check "no sudo" demo "all -root -g++" 1 "" \
  "run_demo.sh: missing g++; install them with: sudo apt-get update && sudo apt-get install g++"
check "no sudo, 64-bit set missing" tests "all -root -kernel32" 1 "probe" \
  "run_tests.sh: missing x86_64-w64-mingw32-g++, 64-bit Wine; install them with: sudo apt-get update && sudo apt-get install g++-mingw-w64-x86-64 wine64"

# No apt-get (nor dpkg): what is missing, in one line.
check "no apt-get" tests "all -apt -cmake -gtest -fuzzer" 1 "probe" \
  "run_tests.sh: missing cmake, clang's libFuzzer runtime, GoogleTest; there is no apt-get here to install them: install them by hand (README.md, \"Two commands\")"
check "no apt-get, no locale sources" tests "all -apt -i18n" 1 "probe" \
  "run_tests.sh: missing localedef with glibc's locale sources; there is no apt-get here to install them: install them by hand (README.md, \"Two commands\")"
check "no apt-get, nothing missing" tests "all -apt" 0 "probe"

echo "$cases cases, $failures failed"
[ "$failures" -eq 0 ]
