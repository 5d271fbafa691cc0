// Platform file: file names as this program holds them - UTF-8 text, from the
// command line, from Qt, from a log - turned into paths of the file system and
// back. On Linux a name is its bytes. On Windows it is UTF-16, and the text is
// converted as UTF-8; the standard library would convert through the C
// runtime's 8-bit code page and turn "réglage 测试.svo" into another name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace servoprog::text {

std::filesystem::path pathFromText(std::string_view utf8);
// The path as UTF-8 text, for messages and for handing on.
std::string textOfPath(const std::filesystem::path& path);

}  // namespace servoprog::text
