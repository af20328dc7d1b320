#!/usr/bin/env bash
# The accounts command: private files, no password in them, clear failures.
set -u
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
file="$XDG_CONFIG_HOME/VexaClient/accounts"
fails=0
passed=0
check() {  # description, then the command that must succeed
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; passed=$((passed + 1)); else echo "FAILED: $what"; fails=$((fails + 1)); fi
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
printf '\n' | "$tool" add carol 2>/dev/null; rc=$?
check "an empty password fails" test "$rc" -eq 1
# Lines that are no account survive a change, and the tool says so.
printf 'written by hand\n' >> "$file"
out="$(printf 'pw\n' | "$tool" add dave 2>&1)"; rc=$?
check "a change with a foreign line answers 0" test "$rc" -eq 0
check "the foreign line is kept" grep -qx 'written by hand' "$file"
check "the tool says it kept it" grep -q 'kept as they were' <<<"$out"
sed -i '/written by hand/d' "$file"
"$tool" remove dave
"$tool" frobnicate x 2>/dev/null; rc=$?
check "unknown command is a usage error" test "$rc" -eq 2
"$tool" 2>/dev/null; rc=$?
check "no arguments is a usage error" test "$rc" -eq 2


# Concurrent changes all land: each one holds the lock across read and write.
users() { cut -f1 "$file" | sort | tr '\n' ' '; }
rm -f "$file"
for i in $(seq 1 20); do printf 'pw%s\n' "$i" | "$tool" add "user$i" & done
wait
check "20 concurrent adds keep 20 users" test "$(wc -l < "$file")" -eq 20
for i in $(seq 1 10); do "$tool" remove "user$i" & printf 'pw\n' | "$tool" add "late$i" & done
wait
expected="$(for i in $(seq 1 10); do echo "late$i"; done; for i in $(seq 11 20); do echo "user$i"; done)"
check "concurrent removes and adds lose nothing" test "$(users)" = "$(echo "$expected" | sort | tr '\n' ' ')"
check "no temporary file left" test "$(ls -A "$(dirname "$file")" | grep -vc '^accounts$\|^\.accounts\.lock$')" -eq 0

# A failed write (here the file-size limit) leaves the old file as it was.
cp "$file" "$work/before"
out="$( (ulimit -f 1; printf 'pw\n' | "$tool" add "one-more") 2>&1)"; rc=$?
check "a failed write answers 1" test "$rc" -eq 1
check "a failed write says the file is unchanged" grep -q 'unchanged' <<<"$out"
check "a failed write changes nothing" cmp -s "$file" "$work/before"
check "a failed write leaves no temporary file" test "$(ls -A "$(dirname "$file")" | grep -vc '^accounts$\|^\.accounts\.lock$')" -eq 0

# A full disk, where a private mount is possible (root): a tiny tmpfs,
# filled up after the accounts file is in it.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  out="$(unshare -m bash -c '
    set -u; full="$1/full"; mkdir -p "$full"
    mount -t tmpfs -o size=64k tmpfs "$full" || exit 3
    mkdir "$full/VexaClient"; cp "$2" "$full/VexaClient/accounts"
    head -c 1M /dev/zero > "$full/filler" 2>/dev/null
    printf "pw\n" | XDG_CONFIG_HOME="$full" "$3" add one-more; rc=$?
    cmp -s "$full/VexaClient/accounts" "$2" && echo SAME
    ls -A "$full/VexaClient" | grep -vc "^accounts$\|^\.accounts\.lock$" | sed "s/^/OTHERS /"
    exit $rc' _ "$work" "$file" "$tool" 2>&1)"; rc=$?
  if [ "$rc" -eq 3 ]; then
    echo "skip: no tmpfs could be mounted"
  else
    check "a full disk: add answers 1" test "$rc" -eq 1
    check "a full disk: says so" grep -q 'No space left.*unchanged' <<<"$out"
    check "a full disk: the file is unchanged" grep -q '^SAME$' <<<"$out"
    check "a full disk: no temporary file left" grep -q '^OTHERS 0$' <<<"$out"
  fi
else
  echo "skip: a full disk needs root and a private mount"
fi

# Something else in the file's place is refused at once and left alone.
target="$work/target"
place_link() { printf 'keep\n' > "$target"; ln -s "$target" "$file"; }
place_fifo() { mkfifo "$file"; }
place_folder() { mkdir "$file"; }
place_big() { head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' 'x' > "$file"; }
place_device() { mknod "$file" c 1 5; }  # /dev/zero
cases=("link:symbolic link" "fifo:not a regular file" "folder:not a regular file" "big:larger than 1 MiB")
if [ "$(id -u)" -eq 0 ]; then cases+=("device:not a regular file"); else echo "skip: device case needs root"; fi
for c in "${cases[@]}"; do
  kind="${c%%:*}"; says="${c#*:}"
  rm -rf "$file"; "place_$kind"
  before="$(ls -ld "$file"; [ -f "$file" ] && ! [ -L "$file" ] && md5sum < "$file")"
  for cmd in add remove; do
    out="$(printf 'pw\n' | timeout 20 "$tool" "$cmd" user11 2>&1)"; rc=$?
    check "$kind in the file's place: $cmd answers 1" test "$rc" -eq 1
    check "$kind in the file's place: $cmd says '$says'" grep -q "$says" <<<"$out"
  done
  check "$kind in the file's place is left alone" \
    test "$before" = "$(ls -ld "$file"; [ -f "$file" ] && ! [ -L "$file" ] && md5sum < "$file")"
done
check "the link's target is untouched" test "$(cat "$target")" = keep

echo "$((passed)) passed, $fails failed"
[ "$fails" -eq 0 ]
