# Turns a program's --help text into the body of a manual page (roff), so the
# page says what --help says. Used by make-man-page.sh.
#
#   awk -v name=PROGRAM -v level=page [-v summary=TEXT] [-v commands=MARK] -f help2roff.awk HELP.txt
#   awk -v name=PROGRAM -v level=command [-v page_help=HELP.txt] -f help2roff.awk COMMAND-HELP.txt
#
# level=page: the page after its NAME section: SYNOPSIS, DESCRIPTION, one
# section per heading of the help. With commands=MARK, the "Subcommands:"
# heading becomes the COMMANDS section and its list gives way to the line
# MARK, where the commands' subsections go.
# level=command: the subsection of one command. A block under a heading that
# the page's own help (page_help) has word for word is not repeated: the
# subsection names the page's section instead.
#
# What --help is made of, and what each part becomes:
#   Usage: PROGRAM ARGS          the synopsis
#   Heading:                     a section (page) or a bold heading (command)
#   Label: text                  at the top of a paragraph of a page, a section named
#                                Label that holds the text ("Exit status: ...")
#   text                         a paragraph; the lines that follow it join it
#     TAG  DESCRIPTION [MORE]    an item of a list; columns are parted by two or more
#                                spaces, or by the one space CLI11 leaves at column 30
#       more description         a deeper line continues the item above it
#     Sub-heading:               a heading inside a list
#     line                       a line kept as it is (an example)

function esc(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    return s
}

# A line of text that roff would otherwise read as a request.
function line_out(s) {
    if (s ~ /^[.']/) s = "\\&" s
    print s
}

# A section's title: the heading's words in capitals; what it says in
# parentheses stays as written ("SETTINGS (NAME=VALUE)").
function section_title(heading,    open) {
    if (heading == "Options") return "OPTIONS"
    if (heading == "Positionals") return "ARGUMENTS"
    if (heading == "Subcommands") return "COMMANDS"
    open = index(heading, " (")
    if (open == 0) return toupper(heading)
    return toupper(substr(heading, 1, open - 1)) substr(heading, open)
}

function heading_out(heading,    open) {
    flush()
    in_commands = 0
    in_synopsis = 0
    if (level == "page") {
        # A long heading keeps its words in the title, the rest goes below it.
        open = index(heading, " (")
        if (length(heading) > 40 && open > 0) {
            print ".SH \"" esc(section_title(substr(heading, 1, open - 1))) "\""
            paragraph = substr(heading, open + 1)
        } else {
            print ".SH \"" esc(section_title(heading)) "\""
        }
        if (commands != "" && heading == "Subcommands") {
            print commands
            in_commands = 1
        }
    } else {
        print ".PP"
        print "\\fB" esc(heading) ":\\fR"
    }
    examples = (heading ~ /^Examples?$/)
}

# An item's tag: option names (or the first word) bold, the rest roman; an
# example bold as a whole.
function tag_roff(tag,    n, words, i, out, bold) {
    if (examples) return "\\fB" esc(tag) "\\fR"
    n = split(tag, words, " ")
    out = ""
    bold = 1
    for (i = 1; i <= n; i++) {
        if (i > 1 && words[i] !~ /^-/) bold = 0
        out = out (i > 1 ? " " : "") (bold ? "\\fB" esc(words[i]) "\\fR" : esc(words[i]))
    }
    return out
}

# Writes out what has been gathered: an item, kept lines, a paragraph.
function flush(    i) {
    if (pending != "") take_pending()
    if (item_tag != "") {
        if (!in_commands) {
            print ".TP"
            line_out(tag_roff(item_tag))
            for (i = 1; i <= nbody; i++) {
                if (i > 1) print ".br"
                line_out(esc(body[i]))
            }
        }
        item_tag = ""
        nbody = 0
    }
    if (nverbatim > 0) {
        if (!in_commands) {
            print ".PP"
            print ".RS 4"
            print ".nf"
            for (i = 1; i <= nverbatim; i++) line_out(esc(verbatim[i]))
            print ".fi"
            print ".RE"
        }
        nverbatim = 0
    }
    if (paragraph != "") {
        print ".PP"
        line_out(esc(paragraph))
        paragraph = ""
    }
}

# A line of one column that no deeper line follows: an item whose tag of 27
# characters CLI11 parted from its description by one space only, or a line
# kept as it is.
function take_pending(    p) {
    p = pending
    pending = ""
    if (pending_indent == 2 && length(p) > 28 && substr(p, 28, 1) == " " &&
        substr(p, 27, 1) != " " && substr(p, 29, 1) != " ") {
        flush()
        item_tag = substr(p, 1, 27)
        item_indent = pending_indent
        nbody = 1
        body[1] = substr(p, 29)
    } else {
        verbatim[++nverbatim] = p
    }
}

function usage_out(text,    n, words, i, rest, out, bold) {
    flush()
    n = split(text, words, " ")
    if (level == "page") {
        print ".SH SYNOPSIS"
        print ".B " esc(name)
        rest = ""
        for (i = 2; i <= n; i++) rest = rest (i > 2 ? " " : "") words[i]
        if (rest != "") line_out(esc(rest))
        # "servoctl - what it does" is the NAME section's already.
        if (description != "" && index(description, name " - ") != 1) {
            print ".SH DESCRIPTION"
            line_out(esc(description))
        } else {
            in_synopsis = 1
        }
    } else {
        out = ""
        bold = 1
        for (i = 1; i <= n; i++) {
            if (words[i] ~ /^\[/) bold = 0
            out = out (i > 1 ? " " : "") (bold ? "\\fB" esc(words[i]) "\\fR" : esc(words[i]))
        }
        print ".PP"
        line_out(out)
    }
    seen_usage = 1
}

function indented_line(line,    indent, text, n, i, p) {
    match(line, /^ +/)
    indent = RLENGTH
    text = substr(line, indent + 1)
    if (paragraph != "") flush()

    # A deeper line continues the item above, or makes the line before it one.
    if ((item_tag != "" && indent > item_indent) || (pending != "" && indent > pending_indent)) {
        if (pending != "") {
            p = pending
            pending = ""
            flush()
            item_tag = p
            item_indent = pending_indent
        }
        if (nbody == 0) body[++nbody] = text
        else body[nbody] = body[nbody] " " text
        return
    }
    if (pending != "") take_pending()
    n = split(text, cols, /   */)
    if (n == 1 && text ~ /:$/) {
        flush()
        print ".PP"
        print "\\fI" esc(text) "\\fR"
        return
    }
    if (n == 1) {
        if (item_tag != "") flush()
        pending = text
        pending_indent = indent
        return
    }
    flush()
    item_tag = cols[1]
    item_indent = indent
    nbody = 0
    for (i = 2; i <= n; i++) body[++nbody] = cols[i]
}

function handle(line) {
    if (line == "") {
        flush()
        after_blank = 1
        return
    }
    if (line ~ /^Usage: /) {
        usage_out(substr(line, 8))
    } else if (!seen_usage && line ~ /^[^ ]/) {
        # Text before the usage line: the program's description.
        if (level == "command") {
            print ".PP"
            line_out(esc(line))
        } else {
            description = description (description != "" ? " " : "") line
        }
    } else if (line ~ /^[^ ].*:$/) {
        heading_out(substr(line, 1, length(line) - 1))
    } else if (line ~ /^[^ ]/) {
        if (in_synopsis) {
            # Text right after the usage line (as Qt prints it) describes the
            # program; when it is the NAME section's summary, it is said already.
            in_synopsis = 0
            if (line == summary || line == summary ".") return
            print ".SH DESCRIPTION"
        }
        if (level == "page" && after_blank && paragraph == "" && match(line, /^[A-Z][a-z]+( [a-z]+)?: /)) {
            heading_out(substr(line, 1, RLENGTH - 2))
            paragraph = substr(line, RLENGTH + 1)
        } else {
            if (item_tag != "" || pending != "" || nverbatim > 0) flush()
            paragraph = paragraph (paragraph != "" ? " " : "") line
        }
    } else {
        indented_line(line)
    }
    after_blank = 0
}

function clean(line) {
    sub(/\r$/, "", line)
    sub(/[ \t]+$/, "", line)
    return line
}

BEGIN {
    pending = ""; item_tag = ""; paragraph = ""; description = ""
    nbody = 0; nverbatim = 0; seen_usage = 0; in_synopsis = 0; after_blank = 1; in_commands = 0; examples = 0
    # The page's blocks: the lines under each heading up to the first blank line.
    heading = ""
    if (page_help != "") {
        while ((getline line < page_help) > 0) {
            line = clean(line)
            if (line ~ /^[^ ].*:$/) {
                heading = line
                page_block[heading] = ""
            } else if (line == "") {
                heading = ""
            } else if (heading != "") {
                page_block[heading] = page_block[heading] line "\n"
            }
        }
        close(page_help)
    }
    held_heading = ""
}

# A block under a heading that the page has too is held until its end.
function take(line,    n, i, title) {
    if (held_heading != "") {
        if (line != "") {
            held = held line "\n"
            return
        }
        title = substr(held_heading, 1, length(held_heading) - 1)
        if (held == page_block[held_heading]) {
            heading_out(title)
            paragraph = "As in the section " section_title(title) "."
        } else {
            handle(held_heading)
            n = split(held, held_lines, "\n")
            for (i = 1; i < n; i++) handle(held_lines[i])
        }
        held_heading = ""
    } else if (level == "command" && line ~ /^[^ ].*:$/ && (line in page_block)) {
        held_heading = line
        held = ""
        return
    }
    handle(line)
}

{
    take(clean($0))
}

END {
    take("")
    flush()
}
