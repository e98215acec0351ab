// Command families of morvelin-cli.
//
// Each family ("dbase", ...) lives in its own source file and registers
// itself with one line:
//
//   static const morvelin::cli::CommandFamily kFamily{"dbase", "summary", &Run, &Help};
//
// main.cpp dispatches `morvelin-cli FAMILY ARGS...` to the family's Run
// with the arguments after the family name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace morvelin {
class NdrDbase;
class NdrFile;
}  // namespace morvelin

namespace morvelin::cli {

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the operation failed (message on stderr)
inline constexpr int kExitUsage = 2;   // the command line is wrong

using RunFunction = int (*)(const std::vector<std::string>& args);
using HelpFunction = void (*)(std::FILE* out);

class CommandFamily {
public:
    CommandFamily(const char* name, const char* summary, RunFunction run, HelpFunction help);

    const char* name;
    const char* summary;
    RunFunction run;
    HelpFunction help;
};

// Every registered family, sorted by name.
std::vector<const CommandFamily*> CommandFamilies();

// Prints "morvelin-cli: TEXT" to stderr.
void PrintError(const std::string& text);

// The text with every control character (a zero byte included) written as
// \xNN, so printing it shows all of it; line breaks are kept when asked.
std::string Printable(const std::string& text, bool keepLineBreaks = false);
// Writes the whole text (escaped with Printable, line breaks kept) to
// stdout; false when the output failed.
bool PrintAll(const std::string& text);
// Loads the module database as the editor does: `file`, or the editor's
// own when empty; the channel limit `channels`, or [Mode] maxChannels when
// negative; then the pass-through operators. False after a message.
bool LoadEditorDatabase(NdrDbase& db, const std::string& file, int channels);

// Reads a program as opening a document does (either form; the plain
// form's connections resolved, their failures counted into `unresolved`
// when given); false, after a message, when it cannot be read.
bool ReadProgram(const std::string& path, const NdrDbase& db, NdrFile& program, int* unresolved);

}  // namespace morvelin::cli
