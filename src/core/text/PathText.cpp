/*
 * Converts between UTF-8 text and file system paths. On Windows it goes through char8_t strings so
 * the text is read as UTF-8, and falls back to the narrow, code-page conversion when that throws.
 * Elsewhere the bytes pass through unchanged.
 */
#include "core/text/PathText.h"

#include <system_error>

namespace servoprog::text {

#ifdef _WIN32
std::filesystem::path pathFromText(std::string_view utf8) {
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (const std::system_error&) {
        // Not UTF-8: the bytes as the system's code page reads them, as before.
        return std::filesystem::path(std::string(utf8));
    }
}

std::string textOfPath(const std::filesystem::path& path) {
    try {
        // u8string throws when the path's UTF-16 cannot be converted, and the narrow string is
        // returned instead.
        const std::u8string utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    } catch (const std::system_error&) {
        return path.string();
    }
}
#else
std::filesystem::path pathFromText(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }
std::string textOfPath(const std::filesystem::path& path) { return path.string(); }
#endif

}  // namespace servoprog::text
