// Bytes from outside shown safely: what passes, what is escaped, and how.
#include <gtest/gtest.h>

#include "core/text/Printable.h"

using servoprog::text::printable;

// Controls, DEL, C1 controls and every byte outside valid UTF-8 become \xHH with upper-case hex,
// one escape per byte, while valid UTF-8 passes unchanged. A bad lead byte is escaped alone, and
// the bytes after it are read afresh.
TEST(Printable, EscapesWhatCouldSteerOutputAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain name", "SRV850 1", "SRV850 1"},
        {"UTF-8 letters stay", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
        {"newline forging a line", "A\nmodel: 9", "A\\x0Amodel: 9"},
        {"carriage return and tab", "A\rB\tC", "A\\x0DB\\x09C"},
        {"terminal escape", "\x1B[2J", "\\x1B[2J"},
        {"NUL and DEL", std::string("A\0B\x7F", 4), "A\\x00B\\x7F"},
        {"C1 control as UTF-8", "A\xC2\x85" "B", "A\\xC2\\x85B"},
        {"byte that is never UTF-8", "\xFF" "A", "\\xFFA"},
        {"lead byte cut short", "A\xC3", "A\\xC3"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a bad byte does not swallow the next character", "\xE2(A", "\\xE2(A"},
        {"backslash is doubled, so escapes stay unambiguous", "a\\x41", "a\\\\x41"},
        {"empty", "", ""},
    };
    // The case name goes into the failure message, since inputs with control bytes are hard to
    // read in test output.
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.in), c.out) << c.what;
    }
}
