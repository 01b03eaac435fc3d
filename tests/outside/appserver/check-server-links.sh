#!/usr/bin/env bash
# Fails when a server program links a Qt library it must not:
#     check-server-links.sh FORBIDDEN-PATTERN PROGRAM...
# The application server links no Qt at all; the report worker draws the report offscreen and may
# link QtGui, never QtWidgets.
set -uo pipefail
pattern=$1
shift
failures=0
for program in "$@"; do
  if ! libraries=$(ldd "$program"); then
    echo "$program: ldd failed" >&2
    failures=$((failures + 1))
    continue
  fi
  if found=$(grep -E "$pattern" <<<"$libraries"); then
    echo "$program links what a server must not:" >&2
    echo "$found" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
