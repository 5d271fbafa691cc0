#!/usr/bin/env zsh
# Runs servoctl's zsh completion function outside an interactive shell: the
# completion system's builtins (compadd, compset) and helpers (_describe,
# _files) are stood in for by functions that record what would be recorded.
# What it offers is checked against servoctl's own --help.
#
#   check-zsh-completion.zsh COMPLETION_FILE SERVOCTL
emulate -R zsh
setopt extendedglob

script=$1 servoctl=$2
integer failures=0
fail() { print -u2 "FAIL: $*"; (( failures++ )) }

help=$($servoctl --help) || { print -u2 "FAIL: servoctl --help failed"; exit 1 }
command_names=(${(f)"$(print -r -- $help | awk '/^Subcommands:$/ { l = 1; next } l && /^$/ { exit } l && /^  [^ ]/ { print $1 }')"})
settings=(${(uf)"$(print -r -- $help | awk '/^Settings/ { l = 1; next } l && /^$/ { exit } l && /^    [^ ]/ { print $1 "=" }')"})
(( $#command_names && $#settings )) || { print -u2 "FAIL: no commands or settings in servoctl --help"; exit 1 }

[[ $(head -n 1 $script) == '#compdef servoctl' ]] || fail "$script does not start with #compdef servoctl"

# The stand-ins: every offer lands in $recorded, with its suffix; a file
# pattern as "files:PATTERN".
typeset -a recorded
compadd() {
  local suffix= array=
  while (( $# )); do
    case $1 in
      (-S) suffix=$2; shift 2 ;;
      (-a) array=$2; shift 2 ;;
      (--) shift; break ;;
      (-*) shift ;;
      (*) break ;;
    esac
  done
  [[ -n $array ]] && set -- ${(P)array}
  local word
  for word; do recorded+=("$IPREFIX$word$suffix"); done
}
_describe() {
  local suffix= array=
  [[ $1 == -t ]] && shift 2
  array=$2
  shift 2
  [[ $1 == -S ]] && suffix=$2
  local entry
  for entry in ${(P)array}; do recorded+=("$IPREFIX${entry%%:*}$suffix"); done
}
_files() {
  [[ $1 == -g ]] && recorded+=("${IPREFIX}files:$2") || recorded+=("${IPREFIX}files:*")
}
compset() {
  [[ $1 == -P ]] || return 1
  local matched=${(M)PREFIX##${~2}}
  [[ -n $matched ]] || return 1
  IPREFIX+=$matched
  PREFIX=${PREFIX#$matched}
}

fpath=(${script:h} $fpath)
autoload -Uz ${script:t}

# Completes LINE with the cursor at its end, as zsh would: the words, the
# current one and what is typed of it.
complete_line() {
  local line=$1
  words=(${(z)line})
  [[ $line == *' ' ]] && words+=('')
  CURRENT=$#words
  PREFIX=$words[CURRENT] IPREFIX= SUFFIX=
  recorded=()
  ${script:t}
}

# check LINE WANTED [UNWANTED]: completing LINE offers each word of WANTED
# and none of UNWANTED.
check() {
  local line=$1 word
  complete_line $line
  for word in ${=2}; do
    (( ${recorded[(Ie)$word]} )) || fail "'$line' does not offer '$word' (offers: $recorded)"
  done
  for word in ${=3:-}; do
    (( ${recorded[(Ie)$word]} )) && fail "'$line' offers '$word' (offers: $recorded)"
  done
}

check "servoctl " "$command_names"
check "servoctl set tuned.svo " "$settings"
check "servoctl write --set ov" "overload="
check "servoctl set tuned.svo sensitivity=" "sensitivity=ultra-high sensitivity=low"
check "servoctl show " "files:*.(#i)svo(-.)" "files:*.(#i)sfw(-.)"
check "servoctl write " "files:*.(#i)(svo|json)(-.)" "files:*.(#i)svo(-.)"
check "servoctl diff " "servo files:*.(#i)(svo|json)(-.)"
check "servoctl update " "files:*.(#i)sfw(-.)"
check "servoctl read -" "--output --json -o"
check "servoctl show x.svo --model " "850 855"
check "servoctl --device unix:" "unix:files:*"
check "servoctl --trace=" "--trace=files:*"

if (( failures )); then
  print -u2 "$failures zsh completion check(s) failed"
  exit 1
fi
print "zsh completion of servoctl checked"
