#!/bin/sh
# no_throwing_calls.sh LIBRARY: the library calls nothing that can throw.  It is built without
# exceptions, so a throwing operator new or a standard-library throw helper reached from its code
# (as std::string's allocation does) would end the host in std::terminate on allocation failure,
# instead of giving the documented result code.
set -eu
lib=$1
found=$(nm -D --undefined-only "$lib" | awk '{ print $NF }' | sed 's/@.*//' |
        grep -E '^(_Znwm|_Znam|_ZnwmSt11align_val_t|_ZnamSt11align_val_t|__cxa_throw|__cxa_allocate_exception|__cxa_rethrow|_ZSt[0-9]+__throw_.*)$' || true)
if [ -n "$found" ]; then
  echo "the library reaches throwing calls:"
  echo "$found" | c++filt
  exit 1
fi
echo "no throwing calls"
