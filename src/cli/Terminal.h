// The few things servoctl needs to know about its terminal.
#pragma once

#include <cstdio>

namespace servoprog::cli {

bool isTerminal(std::FILE* stream);

}  // namespace servoprog::cli
