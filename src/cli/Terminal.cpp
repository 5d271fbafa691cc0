// Platform file: terminal detection.
#include "Terminal.h"

#ifdef _WIN32
#include <io.h>
#define SERVOPROG_ISATTY _isatty
#define SERVOPROG_FILENO _fileno
#else
#include <unistd.h>
#define SERVOPROG_ISATTY isatty
#define SERVOPROG_FILENO fileno
#endif

namespace servoprog::cli {

bool isTerminal(std::FILE* stream) { return SERVOPROG_ISATTY(SERVOPROG_FILENO(stream)) != 0; }

}  // namespace servoprog::cli
