#!/bin/sh
# Checks the manual pages the build made against the programs: each page
# lists every option that the program's --help lists, servoctl's page has a
# subsection for every command with every option of `servoctl COMMAND --help`,
# and the page carries the version and the release date, not the build's day.
#
#   check-man-pages.sh MAN_DIR VERSION RELEASE_DATE PROGRAM_PATH...
set -eu

man_dir=$1 version=$2 release_date=$3
shift 3

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
QT_QPA_PLATFORM=offscreen
export QT_QPA_PLATFORM

# The options a --help lists: the leading -x / --name words of its option lines.
options_of() {
    awk '/^ +-/ {
        for (i = 1; i <= NF && $i ~ /^-/; i++) {
            n = split($i, names, ",")
            for (j = 1; j <= n; j++) {
                name = names[j]
                sub(/[=<\[].*$/, "", name)
                if (name ~ /^--?[A-Za-z0-9]/) print name
            }
        }
    }' "$1" | sort -u
}

# The page as man shows it: plain text, wide lines, no word broken by a hyphen.
render() {
    LC_ALL=C MANWIDTH=250 MANROFFOPT=-rHY=0 man --warnings -l "$1" 2>"$scratch/warnings" | col -bx
    if [ -s "$scratch/warnings" ]; then
        fail "man warns about $1: $(cat "$scratch/warnings")"
    fi
}

# Whether a rendered page lists option $1 as an item: a line that starts,
# at the items' indentation, with option names, $1 among them.
listed() {
    grep -Eq "^ {7}(-[^ ]*[ ,]+)*$1([ ,=]|\$)" "$2"
}

# The lines of a rendered page from the subsection heading $2 to the next heading.
subsection() {
    awk -v heading="   $2" '$0 == heading { inside = 1; next } inside && /^ {0,3}[^ ]/ { exit } inside' "$1"
}

for program in "$@"; do
    name=$(basename "$program")
    page=$man_dir/$name.1.gz
    if [ ! -f "$page" ]; then
        fail "no manual page for $name: $page"
        continue
    fi
    "$program" --help >"$scratch/help" 2>&1 || fail "$name --help failed"
    render "$page" >"$scratch/page"

    head -n 1 "$scratch/page" | grep -q "^$(echo "$name" | tr '[:lower:]' '[:upper:]')(1)" ||
        fail "$name's page is not $name(1): $(head -n 1 "$scratch/page")"
    tail -n 1 "$scratch/page" | grep -q "$name $version .*$release_date" ||
        fail "$name's page does not end with '$name $version' and the release date $release_date: $(tail -n 1 "$scratch/page")"

    options=$(options_of "$scratch/help")
    [ -n "$options" ] || fail "found no option in $name --help"
    for option in $options; do
        listed "$option" "$scratch/page" || fail "$name's page does not list $option, which --help lists"
    done

    # A program with commands: each has its subsection with its own options.
    commands=$(awk '/^Subcommands:$/ { list = 1; next } list && /^$/ { exit } list && /^  [^ ]/ { print $1 }' "$scratch/help")
    for command in $commands; do
        "$program" "$command" --help >"$scratch/command-help" 2>&1 || fail "$name $command --help failed"
        subsection "$scratch/page" "$name $command" >"$scratch/section"
        if [ ! -s "$scratch/section" ]; then
            fail "$name's page has no subsection '$name $command'"
            continue
        fi
        for option in $(options_of "$scratch/command-help"); do
            listed "$option" "$scratch/section" ||
                fail "$name's page does not list $option under '$name $command', which its --help lists"
        done
    done
done

if [ "$failures" -ne 0 ]; then
    echo "$failures manual page check(s) failed" >&2
    exit 1
fi
echo "manual pages of $* checked"
