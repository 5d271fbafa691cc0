// The few things servoctl needs to know about its terminal and standard streams.
#pragma once

#include <cstdio>

namespace servoprog::cli {

bool isTerminal(std::FILE* stream);

// Bytes written to `stream` go out unchanged (Windows would turn "\n" into
// "\r\n" on a text stream; elsewhere every stream is binary).
void useBinaryMode(std::FILE* stream);

}  // namespace servoprog::cli
