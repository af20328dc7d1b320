#!/usr/bin/env bash
# Builds the Debian package, installs it into this machine, runs the installed
# launcher on the demo site, then removes the package and looks for leftovers.
# It changes the system, so it runs only when VEXA_PACKAGE_TEST=1 or CI=true.
set -uo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"

if [ "${VEXA_PACKAGE_TEST:-}" != 1 ] && [ "${CI:-}" != true ]; then
  echo "package test skipped: set VEXA_PACKAGE_TEST=1 to build, install and remove the vexaclient package"
  exit 0
fi

pkg=vexaclient
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() {
  failed=$((failed + 1))
  echo "FAIL $1"
  [ $# -gt 1 ] && printf '%s\n' "$2" | sed 's/^/     /'
  return 0
}
# check NAME COMMAND...: passes when the command succeeds; shows its output otherwise.
check() {
  local name="$1" out
  shift
  if out="$("$@" 2>&1)"; then pass "$name"; else fail "$name" "$out"; fi
}
summary() { echo "$passed passed, $failed failed"; }

work="$(mktemp -d)"
sessions=()
installed_by_us=0
cleanup() {
  for s in "${sessions[@]}"; do kill -KILL -- "-$s" 2> /dev/null; done
  if [ "$installed_by_us" = 1 ]; then "${sudo[@]}" dpkg -P "$pkg" > /dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# wait_for SECONDS COMMAND...: polls the command until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" > /dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}
# stop_session SID: TERM, then KILL after a deadline; the launcher's helpers share its session.
stop_session() {
  kill -TERM -- "-$1" 2> /dev/null
  wait_for 10 bash -c "! pgrep -s $1" || kill -KILL -- "-$1" 2> /dev/null
  wait_for 10 bash -c "! pgrep -s $1"
}

# ---- build ----
started=$SECONDS
if ! deb="$(scripts/package.sh 2> "$work/package.log")" || [ ! -f "$deb" ]; then
  fail "scripts/package.sh builds a .deb" "$(tail -n 30 "$work/package.log")"
  summary
  exit 1
fi
pass "scripts/package.sh builds $(basename "$deb") ($((SECONDS - started)) s)"

# ---- control fields ----
version="$(sed -n 's/^project(VexaClient VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
field() { dpkg-deb -f "$deb" "$1"; }
# field, pattern it must match
fields=(
  Package "^$pkg\$"
  Version "^$version\$"
  Section '^games$'
  Maintainer '^[^<]+ <[^@> ]+@[^> ]+>$'
  Depends '(^|, )fonts-arphic-uming(,|$)'
  Depends '(^|, )libqt6webenginecore6 '
  Depends '(^|, )libsodium[0-9]+ '
  Depends '(^|, )libc6 '
)
for ((i = 0; i < ${#fields[@]}; i += 2)); do
  name="${fields[i]}" pattern="${fields[i + 1]}"
  value="$(field "$name")"
  if grep -Eq -- "$pattern" <<< "$value"; then pass "control $name matches $pattern"; else fail "control $name matches $pattern" "$name: $value"; fi
done
if [ "$(field Description | tail -n +2 | wc -l)" -ge 2 ]; then pass "control Description has an extended part"; else fail "control Description has an extended part" "$(field Description)"; fi

# ---- lintian: errors fail, warnings are listed ----
lintian --no-tag-display-limit "$deb" > "$work/lintian.txt" 2> "$work/lintian.err"
errors="$(grep '^E: ' "$work/lintian.txt")"
if [ -z "$errors" ]; then pass "lintian reports no errors"; else fail "lintian reports no errors" "$errors"; fi
grep '^W: ' "$work/lintian.txt" | sed 's/^/lintian warning: /'

# ---- install ----
if dpkg-query -W -f='${Status}' "$pkg" 2> /dev/null | grep -q "ok installed"; then
  echo "note: $pkg was installed already; it is replaced and removed at the end"
fi
installed_by_us=1
"${sudo[@]}" dpkg -i "$deb" > "$work/install.log" 2>&1  # missing dependencies come next
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=120 -f install -y -qq >> "$work/install.log" 2>&1
status="$(dpkg-query -W -f='${Status}' "$pkg" 2>&1)"
if [ "$status" = "install ok installed" ]; then pass "dpkg -i and apt-get -f install"; else fail "dpkg -i and apt-get -f install" "$status
$(tail -n 20 "$work/install.log")"; fi
dpkg -L "$pkg" > "$work/files.txt" 2> /dev/null

# ---- files ----
desktop=/usr/share/applications/vexaclient.desktop
expected=(
  /usr/bin/VexaClient
  /usr/bin/vexa-accounts
  "$desktop"
  /usr/share/man/man6/VexaClient.6.gz
  /usr/share/man/man1/vexa-accounts.1.gz
  /usr/share/doc/$pkg/copyright
  /usr/share/doc/$pkg/changelog.gz
)
for f in "${expected[@]}"; do
  if [ -f "$f" ] && grep -qx "$f" "$work/files.txt"; then pass "installed $f"; else fail "installed $f" "missing, or not in dpkg -L $pkg"; fi
done
for size in 16 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/vexaclient.png
  got="$(identify -format '%wx%h' "$icon" 2>&1)"
  if [ "$got" = "${size}x${size}" ]; then pass "icon $icon is ${size}x${size}"; else fail "icon $icon is ${size}x${size}" "$got"; fi
done
for cmd in /usr/bin/VexaClient /usr/bin/vexa-accounts; do
  missing="$(ldd "$cmd" 2>&1 | grep 'not found')"
  if [ -z "$missing" ]; then pass "$cmd finds its libraries"; else fail "$cmd finds its libraries" "$missing"; fi
done
for page in VexaClient.6 vexa-accounts.1; do
  section="${page##*.}" name="${page%.*}"
  where="$(man -w "$section" "$name" 2>&1)"
  [ "$where" = "/usr/share/man/man$section/$page.gz" ] || { fail "man $section $name" "$where"; continue; }
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$where" 2>&1 > /dev/null)"
  if [ -z "$warnings" ]; then pass "man $section $name renders without warnings"; else fail "man $section $name renders without warnings" "$warnings"; fi
done
check "copyright names the MIT license" grep -Eq '^License: MIT$' /usr/share/doc/$pkg/copyright

# ---- desktop entry ----
check "desktop-file-validate $desktop" desktop-file-validate "$desktop"
entry() { sed -n "s/^$(sed 's/[][]/\\&/g' <<< "$1")=//p" "$desktop" | head -n 1; }
exec_cmd="$(entry Exec | cut -d' ' -f1)"
if [ "$(PATH=/usr/local/bin:/usr/bin:/bin command -v "$exec_cmd")" = /usr/bin/VexaClient ]; then pass "Exec=$exec_cmd is the installed launcher"; else fail "Exec=$exec_cmd is the installed launcher"; fi
icon_name="$(entry Icon)"
if [ -f "/usr/share/icons/hicolor/48x48/apps/$icon_name.png" ]; then pass "Icon=$icon_name is installed"; else fail "Icon=$icon_name is installed"; fi
for key in Name 'Name[zh_TW]' 'Name[zh_CN]' Comment StartupWMClass; do
  if [ -n "$(entry "$key")" ]; then pass "desktop entry has $key"; else fail "desktop entry has $key"; fi
done
if entry Categories | grep -Eq '(^|;)Game;'; then pass "desktop entry is in Categories Game"; else fail "desktop entry is in Categories Game" "$(entry Categories)"; fi

# ---- the installed accounts command ----
cfg="$work/config"
# The path on standard output; the toolkit may warn on standard error (a C locale).
got="$(env -i HOME="$work" XDG_CONFIG_HOME="$cfg" /usr/bin/vexa-accounts path 2> "$work/path.err")"
if [ "$got" = "$cfg/VexaClient/accounts" ]; then pass "vexa-accounts path"; else fail "vexa-accounts path" "$got $(cat "$work/path.err")"; fi
printf 'secret\n' | env -i HOME="$work" XDG_CONFIG_HOME="$cfg" /usr/bin/vexa-accounts add alice > "$work/accounts.log" 2>&1
mode="$(stat -c %a "$cfg/VexaClient/accounts" 2>&1)"
if [ "$mode" = 600 ]; then pass "vexa-accounts add writes a private file"; else fail "vexa-accounts add writes a private file" "$mode $(cat "$work/accounts.log")"; fi

# ---- the installed launcher under Xvfb on the demo site ----
mkfifo "$work/ready"
setsid python3 tests/site/server.py --port 0 > "$work/ready" 2> "$work/site.log" &
sessions+=($!)
exec 9< "$work/ready"  # keeps the server's stdout open
port=""
read -r -t 30 _ port <&9
setsid Xvfb -displayfd 7 -screen 0 1600x900x24 -noreset -nolisten tcp 7> "$work/display" 2> /dev/null &
sessions+=($!)
if [ -z "$port" ] || ! wait_for 30 test -s "$work/display"; then
  fail "demo site and Xvfb start" "port '$port'; $(cat "$work/site.log")"
else
  display=":$(head -n 1 "$work/display")"
  home="$work/home"
  mkdir -p "$home"
  rules="MAP www.orvlgame.test 127.0.0.1:$port, MAP www.moltgame.test 127.0.0.1:$port, MAP gs.orvlgame.test 127.0.0.1:$port"
  # A clean environment: nothing from the build tree or this shell reaches it.
  (cd / && exec setsid env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" LANG=C.UTF-8 \
    QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu \"--host-resolver-rules=$rules\"" \
    /usr/bin/VexaClient > "$work/launcher.log" 2>&1) &
  launcher=$!
  sessions+=($launcher)
  stats() { curl -fs "127.0.0.1:$port/stats"; }
  window="$(DISPLAY="$display" timeout 60 xdotool search --sync --onlyvisible --name '^ORVLPLAYZhalvar$' 2> /dev/null | head -n 1)"
  if [ -n "$window" ]; then pass "the installed launcher shows the portal window"; else fail "the installed launcher shows the portal window" "$(tail -n 20 "$work/launcher.log")"; fi
  if wait_for 90 bash -c "curl -fs 127.0.0.1:$port/stats | grep -q '\"mini-orvl\"'"; then pass "the portal loads the mini page"; else fail "the portal loads the mini page" "$(stats) $(tail -n 20 "$work/launcher.log")"; fi
  if [ -n "$window" ]; then
    wm_class="$(DISPLAY="$display" xprop -id "$window" WM_CLASS 2>&1)"
    if grep -q "\"$(entry StartupWMClass)\"\$" <<< "$wm_class"; then pass "StartupWMClass matches the window's class"; else fail "StartupWMClass matches the window's class" "StartupWMClass=$(entry StartupWMClass); $wm_class"; fi
  fi
  # The engine's helpers are the installed launcher itself.
  helpers="$(ps -o args= -s "$launcher" | grep -- '--type=')"
  others="$(grep -v '^/usr/bin/VexaClient ' <<< "$helpers")"
  if [ -n "$helpers" ] && [ -z "$others" ]; then pass "engine helper processes run /usr/bin/VexaClient"; else fail "engine helper processes run /usr/bin/VexaClient" "$(ps -o pid,args -s "$launcher")"; fi
  cache="$home/AppData/Local/Temp/Wrenfold"
  mode="$(stat -c %a "$cache" 2>&1)"
  if [ "$mode" = 700 ]; then pass "the engine cache is a private folder in HOME"; else fail "the engine cache is a private folder in HOME" "$mode"; fi
  stop_session "$launcher"
fi
for s in "${sessions[@]}"; do stop_session "$s"; done
sessions=()

# ---- remove, purge, leftovers ----
"${sudo[@]}" dpkg -r "$pkg" > "$work/remove.log" 2>&1
left=""
while read -r f; do
  if [ -f "$f" ] || [ -L "$f" ]; then left+="$f"$'\n'; fi
done < "$work/files.txt"
if [ -z "$left" ]; then pass "dpkg -r removes every file of the package"; else fail "dpkg -r removes every file of the package" "$left$(cat "$work/remove.log")"; fi
"${sudo[@]}" dpkg -P "$pkg" >> "$work/remove.log" 2>&1
installed_by_us=0
status="$(dpkg-query -W -f='${Status}' "$pkg" 2> /dev/null)"
if [ -z "$status" ] || [ "$status" = "unknown ok not-installed" ]; then pass "dpkg -P purges the package"; else fail "dpkg -P purges the package" "$status"; fi
# A folder of the package may stay only while another package owns it.
left=""
while read -r d; do
  [ -d "$d" ] && [ ! -L "$d" ] || continue
  dpkg -S "$d" > /dev/null 2>&1 || left+="$d"$'\n'
done < "$work/files.txt"
if [ -z "$left" ]; then pass "no folder of the package is left behind"; else fail "no folder of the package is left behind" "$left"; fi

echo "took $((SECONDS - started)) s"
summary
[ "$failed" -eq 0 ]
