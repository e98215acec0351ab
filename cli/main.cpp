// morvelin-cli: command-line tools over the headless core.
//
//   morvelin-cli FAMILY COMMAND ARGS...
//   morvelin-cli --help | --version | FAMILY --help
//
// Command families register themselves (cli_command.h); this file only
// dispatches. Boxes the core shows are printed to stderr as
// "caption: text" by the core's console Ui.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/dbase/database_file.h"
#include "core/endpoints/midi_system.h"
#include "core/io/program_folder.h"

namespace morvelin::cli {

namespace {
// A function-local static is built on first use. Command families register from constructors of
// namespace-scope objects in other files, and the order of those across files is undefined, so a
// plain global vector might not exist yet.
std::vector<const CommandFamily*>& Registry() {
    static std::vector<const CommandFamily*> families;
    return families;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli COMMAND ARGS...\n"
                 "       morvelin-cli COMMAND --help\n"
                 "       morvelin-cli --help | --version\n\n"
                 "Commands:\n");
    for (const CommandFamily* f : CommandFamilies())
        std::fprintf(out, "  %-10s %s\n", f->name, f->summary);
}
}  // namespace

CommandFamily::CommandFamily(const char* n, const char* s, RunFunction r, HelpFunction h)
    : name(n), summary(s), run(r), help(h) {
    // Only the address is kept, so a family has to live as long as the registry is used; a
    // temporary or local one would leave a dangling pointer.
    Registry().push_back(this);
}

// Sorts a copy, because registration order depends on static initialization; "check" is thus
// listed before "convert" whatever the link order.
std::vector<const CommandFamily*> CommandFamilies() {
    std::vector<const CommandFamily*> out = Registry();
    std::sort(out.begin(), out.end(), [](const CommandFamily* a, const CommandFamily* b) {
        return std::strcmp(a->name, b->name) < 0;
    });
    return out;
}

void PrintError(const std::string& text) {
    std::fprintf(stderr, "morvelin-cli: %s\n", Printable(text).c_str());
}

std::string Printable(const std::string& text, bool keepLineBreaks) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed: 0xC3 would then be negative, pass the < 0x20 test and index
        // kHex out of bounds. As unsigned, bytes from 0x80 up pass through, which leaves UTF-8
        // text intact.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && !(keepLineBreaks && (c == '\n' || c == '\t'))) || c == 0x7F) {
            out += "\\x";
            // High digit first: 0x1B gives 1 and then B, so an escape character prints as \x1B.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

bool PrintAll(const std::string& text) {
    const std::string out = Printable(text, true);
    // The flush brings buffered write errors, such as a full disk, into the result instead of
    // losing them at exit.
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
}

}  // namespace morvelin::cli

int main(int argc, char** argv) {
    using namespace morvelin::cli;
    // This program's MIDI client (the simulator takes the device's name).
    morvelin::SetMidiClientName("morvelin-cli");
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage(stdout);
        std::fprintf(stdout, "\n%s", morvelin::DataLocationsText().c_str());
        return kExitOk;
    }
    if (command == "--version") {
        std::printf("morvelin-cli %s\n", morvelin::ProgramVersion());
        return kExitOk;
    }
    for (const CommandFamily* f : CommandFamilies()) {
        if (command != f->name) continue;
        // argc is at least 2 here, so with no further arguments the range is empty, not invalid.
        std::vector<std::string> args(argv + 2, argv + argc);
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            f->help(stdout);
            return kExitOk;
        }
        // An exception that escapes a command becomes a message and kExitFailed below, not an
        // abrupt termination.
        try {
            return f->run(args);
        } catch (const std::exception& e) {
            PrintError(std::string("internal error: ") + e.what());
        } catch (...) {
            PrintError("internal error");
        }
        return kExitFailed;
    }
    PrintError("unknown command \"" + command + "\" (try --help)");
    return kExitUsage;
}
