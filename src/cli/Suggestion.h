// "Did you mean ...?": the known name closest to a mistyped one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace servoprog::cli {

// Edits (insert, delete, replace, or swap two neighbours) that turn a into b.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate closest to `typed`, when it is close enough to be what was
// meant: one edit in a short name, two in a name of six letters or more
// (case and _ for - are no edits, so "INFO" finds "info").
// Ties go to the earlier candidate; nullopt when none is close.
std::optional<std::string> closestName(std::string_view typed, const std::vector<std::string>& candidates);

// "; did you mean 'x'?" for the closest candidate, else `otherwise`.
std::string suggestion(std::string_view typed, const std::vector<std::string>& candidates,
                       std::string_view otherwise);

}  // namespace servoprog::cli
