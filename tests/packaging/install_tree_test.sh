#!/usr/bin/env bash
# The installed programs run from a DESTDIR tree on their own: the program
# folder under ../share/veldra-qx, nothing read from the source or the build
# tree (every file the programs touch is watched with strace), the menu's
# start makes its home folder in the user's folder and nothing else there.
# The manual pages name every command and option; the bash completion works.
# usage: install_tree_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
root=$work/root
touch "$work/installed"
sleep 1  # file times of a second's resolution on some file systems
bin=$root/usr/bin
share=$root/usr/share
for f in bin/veldra-qx bin/vqx share/veldra-qx/LANGUAGE/English.txt share/veldra-qx/LANGUAGE/German.txt \
         share/veldra-qx/LANGUAGE/Japanese.txt share/veldra-qx/OK.wav share/veldra-qx/FAIL.wav share/veldra-qx/tada.wav \
         share/veldra-qx/VELDRA_Logo.bmp share/veldra-qx/demo/VELDRAQX.INI share/veldra-qx/demo/VELDRAQXEICH.INI \
         share/veldra-qx/home/VELDRAQX.INI "share/doc/veldra-qx/VQX Manual English.PDF" \
         "share/doc/veldra-qx/VQX Manual German.PDF" share/doc/veldra-qx/copyright share/doc/veldra-qx/changelog.gz \
         share/man/man1/veldra-qx.1.gz share/man/man1/vqx.1.gz share/bash-completion/completions/vqx \
         share/mime/packages/veldra-qx.xml share/icons/hicolor/scalable/apps/veldra-qx.svg \
         share/icons/hicolor/48x48/apps/veldra-qx.png share/icons/hicolor/256x256/mimetypes/application-x-veldra-tool-image.png; do
  [ -f "$root/usr/$f" ] || fail "not installed: /usr/$f"
done
# Nothing of the program folder lies beside the executables.
[ "$(ls "$bin")" = "$(printf 'veldra-qx\nvqx')" ] || fail "more than the programs in /usr/bin: $(ls "$bin")"

# Every file the installed programs open, stat or execute, from a folder of
# their own; none may lie in the source or build tree.
watched() {  # watched NAME COMMAND...: runs COMMAND under strace into $work/NAME.trace
  local name=$1; shift
  strace -f -qq -e trace=%file -o "$work/$name.trace" "$@"
}
check_trace() {
  if grep -F -e "\"$source_dir/" -e "\"$build_dir/" -e "\"$source_dir\"" -e "\"$build_dir\"" "$work/$1.trace" >"$work/$1.hits"; then
    head -5 "$work/$1.hits" >&2
    fail "$1 touched the source or build tree"
  fi
}
mkdir -p "$work/run"
cd "$work/run"

[ "$("$bin/vqx" --version)" = "vqx $version" ] || fail "vqx --version: $("$bin/vqx" --version)"
[ "$(env -u DISPLAY "$bin/veldra-qx" --version)" = "veldra-qx $version" ] || fail "veldra-qx --version"

watched scan "$bin/vqx" scan --simulate --cal "$share/veldra-qx/demo/VELDRAQX.INI" --save "$work/run/scan.CRY" --json \
  >"$work/scan.json" || fail "installed vqx scan --simulate (exit $?)"
grep -q '"status": *"measured"' "$work/scan.json" || { cat "$work/scan.json"; fail "vqx scan did not measure"; }
grep -q -e "$share/veldra-qx/LANGUAGE/English.txt" "$work/scan.trace" || fail "vqx did not read the installed language file"
check_trace scan

watched help env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/veldra-qx" --help >"$work/help.txt" \
  || fail "installed veldra-qx --help"
grep -q "usage: veldra-qx" "$work/help.txt" || fail "veldra-qx --help: $(cat "$work/help.txt")"
check_trace help

# A start from the desktop's menu: the working folder is the user's folder.
user=$work/user
mkdir -p "$user"
cd "$user"
status=0
HOME=$user QT_QPA_PLATFORM=offscreen watched menu timeout 8 "$bin/veldra-qx" --user-home "$work/run/scan.CRY" \
  >"$work/menu.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/menu.log"; fail "veldra-qx --user-home ended with $status before it was stopped"; }
[ "$(ls -A "$user")" = "VELDRA QX" ] || fail "the user's folder holds $(ls -A "$user")"
cmp -s "$user/VELDRA QX/VELDRAQX.INI" "$share/veldra-qx/home/VELDRAQX.INI" || fail "home folder not made from the template"
grep -q -e "$share/veldra-qx/LANGUAGE/English.txt" "$work/menu.trace" || fail "veldra-qx did not read the installed language file"
grep -q -e "$work/run/scan.CRY" "$work/menu.trace" || fail "veldra-qx did not open the tool image of its command line"
check_trace menu
# Nothing is written into the program folder.
written=$(find "$root/usr" -newer "$work/installed" -print)
[ -z "$written" ] || fail "a program wrote into the installed tree: $written"

# The manual pages name every command and option of the programs' help.
page() { gzip -dc "$share/man/man1/$1.1.gz" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g'; }
page vqx >"$work/vqx.1"
page veldra-qx >"$work/veldra-qx.1"
commands=$("$bin/vqx" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p' | grep -v '^vqx$' | sort -u)
[ -n "$commands" ] || fail "no commands in vqx --help"
for c in $commands; do
  grep -q "^\.SS vqx $c\b" "$work/vqx.1" || fail "vqx(1) has no section for the command $c"
  for o in $("$bin/vqx" "$c" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$o\b" "$work/vqx.1" || fail "vqx(1) does not name $o of vqx $c"
  done
done
for o in $(env -u DISPLAY "$bin/veldra-qx" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$o\b" "$work/veldra-qx.1" || fail "veldra-qx(1) does not name $o"
done
for p in vqx veldra-qx; do
  MANWIDTH=80 man --warnings -l "$share/man/man1/$p.1.gz" 2>"$work/man.warnings" >/dev/null
  [ ! -s "$work/man.warnings" ] || { cat "$work/man.warnings"; fail "$p(1) has roff warnings"; }
done

# The bash completion: commands, options of a command, values of an option.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vqx; echo "${COMPREPLY[*]}"' \
    _ "$share/bash-completion/completions/vqx" "$@"
}
[ "$(complete_words vqx sc)" = "scan" ] || fail "completion of 'vqx sc': $(complete_words vqx sc)"
[ "$(complete_words vqx scan --sh)" = "--shape" ] || fail "completion of 'vqx scan --sh'"
[ "$(complete_words vqx scan --shape r)" = "round" ] || fail "completion of 'vqx scan --shape r'"
[ "$(complete_words vqx jobs re)" = "remove" ] || fail "completion of 'vqx jobs re'"
for c in $commands; do
  words=(vqx "$c")
  [ "$c" != jobs ] || words+=(add)
  for o in $("$bin/vqx" "$c" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    complete_words "${words[@]}" "$o" | grep -qw -- "$o" || fail "the completion of vqx $c does not offer $o"
  done
done
echo "install tree: all checks passed"
