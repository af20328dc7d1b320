#!/usr/bin/env bash
# The accounts command: private files, no password in them, clear failures.
set -u
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
file="$XDG_CONFIG_HOME/VexaClient/accounts"
fails=0
check() {  # description, then the command that must succeed
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fails=$((fails + 1)); fi
}

printf 'Secret-1 pw\n' | "$tool" add alice; rc=$?
check "add answers 0" test "$rc" -eq 0
check "file is 0600" test "$(stat -c %a "$file")" = 600
check "folder is 0700" test "$(stat -c %a "$(dirname "$file")")" = 700
check "no password in the file" bash -c "! grep -q 'Secret-1' '$file'"
check "an argon2id hash" grep -q $'^alice\t\\$argon2id\\$' "$file"

printf 'other\n' | "$tool" add alice
check "adding again replaces" test "$(grep -c '^alice' "$file")" -eq 1
printf 'x\n' | "$tool" add 'bob tab	and
newline'
check "odd names stay on one line" test "$(wc -l < "$file")" -eq 2

"$tool" remove alice; rc=$?
check "remove answers 0" test "$rc" -eq 0
"$tool" remove alice 2>/dev/null; rc=$?
check "removing a missing user fails" test "$rc" -eq 1
printf '' | "$tool" add carol 2>/dev/null; rc=$?
check "no password given fails" test "$rc" -eq 1
"$tool" frobnicate x 2>/dev/null; rc=$?
check "unknown command is a usage error" test "$rc" -eq 2
"$tool" 2>/dev/null; rc=$?
check "no arguments is a usage error" test "$rc" -eq 2

echo "$((12 - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
