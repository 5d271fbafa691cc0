#!/bin/sh
# Writes a program's manual page from its own --help and --version, so the page
# cannot say other than the program does. A program with commands (a
# "Subcommands:" list) gets a subsection for each, from `PROGRAM COMMAND --help`.
#
#   make-man-page.sh PROGRAM NAME DATE OUTPUT.1.gz [SEE_ALSO...]
#
# DATE (YYYY-MM-DD) is the release's, never the day of the build.
set -eu

program=$1 name=$2 date=$3 output=$4
shift 4
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# The window reads its command line without a display; offscreen keeps it so.
QT_QPA_PLATFORM=offscreen
export QT_QPA_PLATFORM

"$program" --help >"$work/help.txt"
version=$("$program" --version | head -n 1)
case $version in
    "$name "[0-9]*) ;;
    *) echo "make-man-page: $program --version says '$version', not '$name VERSION'" >&2; exit 1;;
esac

# The NAME line: "NAME - what it does" from the help, else its first line of text.
summary=$(awk -v name="$name" '
    index($0, name " - ") == 1 { print substr($0, length(name) + 4); exit }
    /^Usage: / || /^ / || /:$/ || /^$/ { next }
    { sub(/\.$/, ""); print; exit }' "$work/help.txt")
[ -n "$summary" ] || { echo "make-man-page: $program --help does not say what it is" >&2; exit 1; }

# The commands: the first word of each line of the "Subcommands:" list.
awk '/^Subcommands:$/ { list = 1; next } list && /^$/ { exit } list && /^  [^ ]/ { print $1 }' \
    "$work/help.txt" >"$work/commands"

: >"$work/commands.roff"
while read -r command; do
    "$program" "$command" --help >"$work/command.txt"
    printf '.SS "%s %s"\n' "$name" "$command" >>"$work/commands.roff"
    awk -v name="$name" -v level=command -v page_help="$work/help.txt" -f "$here/help2roff.awk" \
        "$work/command.txt" >>"$work/commands.roff"
done <"$work/commands"

{
    upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
    printf '.TH %s 1 "%s" "%s" "User Commands"\n' "$upper" "$date" "$version"
    printf '.SH NAME\n%s \\- %s\n' "$name" "$(printf '%s' "$summary" | sed 's/\\/\\e/g; s/-/\\-/g')"
    if [ -s "$work/commands" ]; then
        awk -v name="$name" -v level=page -v summary="$summary" -v commands=@COMMANDS@ -f "$here/help2roff.awk" "$work/help.txt" |
            sed -e "/^@COMMANDS@\$/{r $work/commands.roff" -e 'd}'
    else
        awk -v name="$name" -v level=page -v summary="$summary" -f "$here/help2roff.awk" "$work/help.txt"
    fi
    if [ $# -gt 0 ]; then
        printf '.SH "SEE ALSO"\n'
        see=""
        for page in "$@"; do see="$see${see:+,
}.BR $page (1)"; done
        printf '%s\n' "$see"
    fi
} >"$work/page.1"

gzip -9n <"$work/page.1" >"$output.tmp"
mv "$output.tmp" "$output"
