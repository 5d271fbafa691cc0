// Platform file: terminal detection and the mode of standard streams.
#include "cli/Terminal.h"

#ifdef _WIN32
#include <fcntl.h>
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

void useBinaryMode(std::FILE* stream) {
#ifdef _WIN32
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

}  // namespace servoprog::cli
