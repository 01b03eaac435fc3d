#!/usr/bin/env bash
# scripts/check-includes on small trees of its own: it passes a tree whose parties use only the
# contracts its table allows, and fails, naming the file, on each include it does not allow.
set -uo pipefail
script=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

make_tree() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/src/platform" "$tree/src/lib" "$tree/outside/shell" "$tree/outside/appserver" \
    "$tree/outside/host" "$tree/outside/libs/KVSR58S"
  echo '#pragma once' >"$tree/src/platform/Variant.h"
  echo '#include "platform/Variant.h"' >"$tree/src/lib/Schedules.h"
  for h in appserver/ClientSignIn.h appserver/JobStore.h host/HostStandIn.h host/DemoDatabase.h \
    libs/KVSR58S/ReportOutput.h libs/KVSR58S/ReceiptQuery.h; do
    echo '#pragma once' >"$tree/outside/$h"
  done
  printf '#include "ClientSignIn.h"\n#include "HostStandIn.h"\n#include "platform/Variant.h"\n' \
    >"$tree/outside/shell/ShellWindow.cpp"
  printf '#include "ReportOutput.h"\n#include "JobStore.h"\n#include "lib/Schedules.h"\n' \
    >"$tree/outside/appserver/JobRunner.cpp"
  printf '#include "ReceiptQuery.h"\n' >"$tree/outside/libs/KVSR58S/Kvsr58SvrController.cpp"
}

failures=0
expect() { # expect pass|fail WHAT [TEXT]
  local want=$1 what=$2 text=${3:-} out rc
  out=$("$script" "$tree" 2>&1)
  rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; }; then
    echo "FAILED: $what: expected the check to $want, it said:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED: $what: no \"$text\" in:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
}

make_tree
expect pass "only allowed contracts"

cases=(
  "outside/shell/JobsWindow.cpp|JobStore.h|appserver/JobStore.h is no contract that shell may use"
  "outside/libs/KVSR58S/ReceiptQuery.cpp|DemoDatabase.h|host/DemoDatabase.h is no contract that libs/KVSR58S may use"
  "outside/host/HostCounter.cpp|ReportOutput.h|libs/KVSR58S/ReportOutput.h is no contract that host may use"
  "outside/appserver/JobServices.cpp|HostStandIn.h|host/HostStandIn.h is no contract that appserver may use"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include message <<<"$c"
  make_tree
  printf '#include "%s"\n' "$include" >"$tree/$file"
  expect fail "$file including $include" "$file: includes \"$include\" ($message)"
done

exit $((failures > 0))
