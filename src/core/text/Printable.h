// Text that came from outside (a servo's name, an adapter's product string, a
// file name from the command line) made safe to show: it can neither move a
// terminal's cursor, nor start a new line that looks like one of ours, nor
// make a JSON or CSV consumer choke.
#pragma once

#include <string>
#include <string_view>

namespace servoprog::text {

// Valid UTF-8 without control characters passes unchanged. Each byte of a
// control character (C0, DEL, C1) or of an invalid UTF-8 sequence becomes
// "\xNN"; a backslash becomes "\\", so the escaped form is unambiguous.
std::string printable(std::string_view bytes);

}  // namespace servoprog::text
