// Several records on stdout: one line each, or one JSON array with --json.
#pragma once

#include <vector>

#include "cli/Output.h"

namespace servoprog::cli {

// Text: one line per record, the fields' texts (their display form when they
// have one) made printable and joined by two blanks. JSON: one array holding
// an object per record, as printRecord makes it; "[]" when there are none.
void printRecords(const std::vector<Record>& records, bool json);

}  // namespace servoprog::cli
