#!/usr/bin/env bash
# Installs what this machine lacks for one of the README's two commands, with
# Debian's apt-get:
#   bash cmake/install-deps.sh demo    what `bash run_demo.sh` needs
#   bash cmake/install-deps.sh tests   what `bash run_tests.sh` needs
# Where nothing is missing it calls no apt-get at all. As root it runs
# apt-get itself; otherwise through sudo where sudo needs no password;
# otherwise it stops (status 1) with one line naming the command to run. A
# machine without apt-get: one line naming what is missing.
#
# For its own tests (tests/setup): QUENRIX_DEPS_ROOT is put before every file
# it looks for (headers, libraries, Wine's loaders), and QUENRIX_NATIVE_32BIT,
# when set, is the program run instead of cmake/native-32bit.sh.
set -euo pipefail
mode=${1:-}
case $mode in
  demo) me=run_demo.sh ;;
  tests) me=run_tests.sh ;;
  *) echo "usage: install-deps.sh demo|tests" >&2; exit 2 ;;
esac
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
root=${QUENRIX_DEPS_ROOT:-}
has() { command -v "$1" >/dev/null 2>&1; }
any_file() { compgen -G "$root$1" >/dev/null; }
native_32bit() {
  if [ -n "${QUENRIX_NATIVE_32BIT:-}" ]; then "$QUENRIX_NATIVE_32BIT"
  else "$BASH" "$here/native-32bit.sh"; fi
}

# What is missing: the packages to install, and the same in words for a
# machine that has no apt-get.
packages=() missing=() add_i386=
lack() { missing+=("$1"); shift; packages+=("$@"); }

has cmake || lack cmake cmake
has g++ || lack g++ g++
# CMake's default generator.
has make || lack make make
wine_ready=yes
if [ "$mode" = tests ]; then
  has clang++ || lack clang++ clang
  # The Windows checker's comparison rewrites paths with it.
  has perl || lack perl perl
  # The locale tests make a locale that writes a decimal comma (de_DE) from
  # glibc's locale sources.
  { has localedef && any_file /usr/share/i18n/locales/de_DE; } ||
    lack "localedef with glibc's locale sources" locales
  any_file /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a ||
    lack "clang's libFuzzer runtime" libclang-rt-dev
  any_file /usr/include/gtest/gtest.h || lack GoogleTest libgtest-dev
  any_file /usr/include/benchmark/benchmark.h || lack "Google Benchmark" libbenchmark-dev
  # The Windows DLLs: the MinGW-w64 cross compiler builds them, 32-bit Wine
  # runs their tests.
  has i686-w64-mingw32-g++ || lack i686-w64-mingw32-g++ g++-mingw-w64-i686
  if ! has wine || { has dpkg && ! dpkg -s wine32:i386 >/dev/null 2>&1; }; then
    wine_ready=
    lack "32-bit Wine" wine wine32:i386
    if has dpkg; then
      add_i386=yes
      for arch in $(dpkg --print-foreign-architectures); do [ "$arch" != i386 ] || add_i386=; done
    fi
  fi
fi

# A kernel built without 32-bit support cannot start Wine's 32-bit loader;
# there the tests run the 64-bit build of the same sources under 64-bit Wine.
# The check starts 32-bit Wine, so it waits until that is installed.
need_64bit() {
  native_32bit && return 1
  echo "$me: 32-bit programs cannot start here: the Windows runs will use the 64-bit build"
  has x86_64-w64-mingw32-g++ || lack x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64
  any_file /usr/lib/wine/wine64 || lack "64-bit Wine" wine64
  return 0
}
checked_64bit=
if [ "$mode" = tests ] && [ -n "$wine_ready" ]; then
  need_64bit || true
  checked_64bit=yes
fi

[ ${#packages[@]} -gt 0 ] || exit 0

list=$(IFS=,; echo "${missing[*]}")
list=${list//,/, }
if ! has apt-get; then
  echo "$me: missing $list; there is no apt-get here to install them: install them by hand (README.md, \"Two commands\")" >&2
  exit 1
fi
if [ "$(id -u)" = 0 ]; then
  as_root=()
elif has sudo && sudo -n true >/dev/null 2>&1; then
  as_root=(sudo -n)
else
  steps="sudo apt-get update && sudo apt-get install ${packages[*]}"
  [ -z "$add_i386" ] || steps="sudo dpkg --add-architecture i386 && $steps"
  echo "$me: missing $list; install them with: $steps" >&2
  exit 1
fi

install() {
  echo "$me: installing $*"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}
[ -z "$add_i386" ] || "${as_root[@]}" dpkg --add-architecture i386
# A fresh machine's package lists are empty, and an old machine's may be out
# of date.
"${as_root[@]}" apt-get update -qq
install "${packages[@]}"

if [ "$mode" = tests ] && [ -z "$checked_64bit" ]; then
  packages=()
  if need_64bit && [ ${#packages[@]} -gt 0 ]; then
    install "${packages[@]}"
  fi
fi
