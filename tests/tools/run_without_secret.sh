#!/usr/bin/env bash
# Runs a test and fails it when its output shows the given secret.
set -u
secret="$1"; shift
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$@" > "$log" 2>&1
rc=$?
cat "$log"
if grep -aqF -- "$secret" "$log"; then
  echo "FAILED: the output shows the test password"
  exit 1
fi
exit "$rc"
