/*
 * Keeps one process-wide list of command setups, which each command extends by constructing a
 * CommandRegistration.
 */
#include "cli/CommandRegistry.h"

namespace servoprog::cli {

std::vector<RegisteredCommand>& registeredCommands() {
    // A function-local static is built on first use, so registrations made from static
    // initializers in other files always find it constructed.
    static std::vector<RegisteredCommand> commands;
    return commands;
}

CommandRegistration::CommandRegistration(int order, CommandSetup setup) {
    registeredCommands().push_back({order, std::move(setup)});
}

}  // namespace servoprog::cli
