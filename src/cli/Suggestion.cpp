/*
 * Finds the known name closest to a mistyped one. Both names are folded to lower case with '_'
 * read as '-', and their optimal-string-alignment distance is measured. closestName keeps the
 * nearest candidate within its allowance, and suggestion turns that into the "did you mean" text
 * or returns the caller's fallback.
 */
#include "cli/Suggestion.h"

#include <algorithm>
#include <cctype>

namespace servoprog::cli {

namespace {
// Names are compared as the setting parser reads them: case and _ for - do not count.
std::string folded(std::string_view name) {
    std::string out;
    // tolower is given an unsigned char, because a negative char value would be outside its
    // defined input.
    for (char c : name) out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
    // Three rows of the optimal-string-alignment table: the row two back
    // serves the swap of neighbours ("angel" -> "angle" is one edit).
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Adds a swap of neighbours as one edit: for "ab" against "ba" this gives 1 where
            // replacements alone give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        // Rotating the rows leaves the row just computed in previous; when a is empty the loop is
        // skipped and the result is b.size().
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::optional<std::string> closestName(std::string_view typed, const std::vector<std::string>& candidates) {
    const std::string wanted = folded(typed);
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const auto& candidate : candidates) {
        const std::size_t allowed = candidate.size() >= 6 ? 2 : 1;
        const std::size_t distance = editDistance(wanted, folded(candidate));
        // A distance as large as the typed name is rejected: "a" against "b" is 1 edit, within the
        // allowance of 1, but it is not suggested.
        if (distance > allowed || wanted.size() <= distance) continue;
        // Only a strictly smaller distance replaces the best, so ties stay with the earlier
        // candidate.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

std::string suggestion(std::string_view typed, const std::vector<std::string>& candidates,
                       std::string_view otherwise) {
    if (const auto name = closestName(typed, candidates)) return "; did you mean '" + *name + "'?";
    return std::string(otherwise);
}

}  // namespace servoprog::cli
