// The words of servoctl's shell completion, taken from the command line as it
// is built (commands, options) and from the settings table (setting names, their
// values, the servo models). The build prints them with the hidden option
// --completion-words and puts them into the bash and zsh completion scripts, so
// the scripts cannot fall behind the program.
//
// One record a line, fields split by single spaces; the last field of
// command and setting lines is a description that may hold spaces:
//   command NAME DESCRIPTION            a command, in the order of the help
//   option SCOPE NAME KIND              SCOPE: - (before the command) or a command
//   positional COMMAND KIND             a command's arguments in order; KIND*: every further word
//   setting NAME DESCRIPTION            a setting of either model, first its standard-page one
//   value SETTING WORD...               the words a switch or choice setting takes
//   model NUMBER...                     the servo models with settings (--model)
//   device WORD...                      the starts of a device URI
// KIND: flag (takes no value), text (a value not completed), file, svo, sfw, csv,
// device, model, setting (NAME=VALUE), =file (a file only as --name=FILE).
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace servoprog::cli {

// The records for app, once every command is set up. Throws std::logic_error
// when the table of value kinds names an option that app does not have.
std::string completionWords(const CLI::App& app);

}  // namespace servoprog::cli
