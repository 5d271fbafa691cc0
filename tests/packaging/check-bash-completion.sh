#!/bin/bash
# Runs servoctl's bash completion the way bash does (COMP_LINE, COMP_POINT,
# COMP_WORDS split at COMP_WORDBREAKS, COMP_CWORD) and checks what it offers
# against servoctl's own --help: its commands, its settings and their values,
# the options of a command, and files of the kind a command takes.
#
#   check-bash-completion.sh COMPLETION_SCRIPT SERVOCTL
set -u

script=$1 servoctl=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

help=$("$servoctl" --help) || { echo "FAIL: servoctl --help failed" >&2; exit 1; }
commands=$(awk '/^Subcommands:$/ { list = 1; next } list && /^$/ { exit } list && /^  [^ ]/ { print $1 }' <<<"$help")
settings=$(awk '/^Settings/ { list = 1; next } list && /^$/ { exit } list && /^    [^ ]/ { print $1 "=" }' <<<"$help" |
    sort -u)
values_of() { awk -v name="$1" '/^    [^ ]/ && $1 == name { gsub(/\|/, " ", $3); print $3; exit }' <<<"$help"; }
[[ $commands && $settings ]] || { echo "FAIL: no commands or settings in servoctl --help" >&2; exit 1; }

# shellcheck source=/dev/null
source "$script" || { echo "FAIL: $script does not load" >&2; exit 1; }
[[ $(complete -p servoctl 2>/dev/null) == *"-F _servoctl"* ]] || fail "the script does not register _servoctl for servoctl"

# Completes LINE with the cursor at its end; the offers go to $offered, one a line.
complete_line() {
    local line=$1 word='' c i
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == ' ' ]]; then
            [[ $word ]] && COMP_WORDS+=("$word")
            word=
        elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then
            [[ $word ]] && COMP_WORDS+=("$word")
            COMP_WORDS+=("$c")
            word=
        else
            word+=$c
        fi
    done
    if [[ $word || $line == *' ' ]]; then COMP_WORDS+=("$word"); fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _servoctl 2>/dev/null
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort -u)
}

# check LINE WANTED [UNWANTED]: completing LINE offers each word of WANTED
# and none of UNWANTED.
check() {
    local line=$1 wanted=$2 unwanted=${3-} word
    complete_line "$line"
    for word in $wanted; do
        grep -qxF -- "$word" <<<"$offered" || fail "'$line' does not offer '$word' (offers: ${offered//$'\n'/ })"
    done
    for word in $unwanted; do
        grep -qxF -- "$word" <<<"$offered" && fail "'$line' offers '$word' (offers: ${offered//$'\n'/ })"
    done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
touch "$work/tuned.svo" "$work/OLD.SVO" "$work/new.sfw" "$work/notes.txt" "$work/kept.json"
cd "$work" || exit 1

COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
check "servoctl " "$commands"
check "servoctl s" "show set" "info read"
check "servoctl set tuned.svo " "$settings" "tuned.svo"
check "servoctl set tuned.svo angle=1 " "$settings"
check "servoctl write --set " "$settings"
check "servoctl write --set ov" "overload=" "angle="
check "servoctl set tuned.svo sensitivity=" "$(values_of sensitivity)"
check "servoctl set tuned.svo soft-start=o" "$(values_of soft-start)"
check "servoctl show " "tuned.svo OLD.SVO folder" "new.sfw notes.txt"
check "servoctl update " "new.sfw folder" "tuned.svo notes.txt"
check "servoctl write " "tuned.svo OLD.SVO kept.json folder" "new.sfw notes.txt"
check "servoctl set tuned.svo --from " "kept.json folder" "tuned.svo notes.txt"
check "servoctl diff " "servo tuned.svo kept.json folder" "new.sfw notes.txt"
check "servoctl diff tuned.svo s" "servo"
check "servoctl pack notes.txt " "new.sfw" "tuned.svo"
check "servoctl read -" "--output --json -o"
check "servoctl show tuned.svo --model " "850 855"
check "servoctl --device u" "unix:"
check "servoctl --trace=n" "new.sfw notes.txt"
# Without = and : among the break characters, the word comes back whole.
COMP_WORDBREAKS=$' \t\n'
check "servoctl set tuned.svo lost-signal=k" "lost-signal=keep"
check "servoctl --trace=n" "--trace=new.sfw --trace=notes.txt"

if ((failures)); then
    echo "$failures completion check(s) failed" >&2
    exit 1
fi
echo "bash completion of servoctl checked"
