// morvelin-cli diff A B [--positions] [--visibility] [--format text|json]
//     [--database DB]: what differs between two programs, in modules,
//     values and connections. Exit status 0 when they are the same, 1 when
//     they differ, 2 when either cannot be read or the command line is
//     wrong (as diff(1) does, so scripts and git can use it).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/dbase/ndr_dbase.h"
#include "core/diff/program_diff.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin::cli {

namespace {

// A comparison that ran to the end and found something, so not an error: RunDiff returns it only
// after the whole result has been written and flushed.
constexpr int kExitDiffer = 1;
// Covers bad options, unreadable input and failed output alike, so a caller that sees 1 can rely
// on a real difference between two programs that were both read.
constexpr int kExitTrouble = 2;

void HelpDiff(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli diff A B [--positions] [--visibility] [--format text|json]\n"
                 "                            [--database DB]\n\n"
                 "Compares the programs A and B (plain .ndr or extended .ndx, in any mix)\n"
                 "module by module. Modules are matched by instance name; a module renamed\n"
                 "in B is matched by its operator and connections. One line a difference,\n"
                 "in A's order:\n"
                 "  added \"NAME\" (OPERATOR)        removed \"NAME\" (OPERATOR)\n"
                 "  renamed \"OLD\" -> \"NEW\" (OPERATOR)\n"
                 "  value \"NAME\" FIELD: \"OLD\" -> \"NEW\"   ((none) where a repeated field\n"
                 "                                          came or went)\n"
                 "  connection \"NAME\" FIELD: \"OLD SOURCE\" -> \"NEW SOURCE\"\n"
                 "  comment added|removed \"TEXT\"\n"
                 "  supermodule \"NAME\": \"OLD MEMBERS\" -> \"NEW MEMBERS\"\n"
                 "  operator \"NAME\": \"OLD\" -> \"NEW\"\n\n"
                 "--positions    also compare the modules' places\n"
                 "--visibility   also compare the fields' visibility levels\n"
                 "--format json  the differences as a JSON array\n"
                 "--database DB  the module database (default: the one the editor loads)\n\n"
                 "Exit status: 0 the same, 1 different, 2 trouble.\n");
}

// Reads both programs against one database, lets DiffPrograms list the differences, and formats
// them all before anything is written. A failure on the way returns 2 with stdout still empty, so
// partial results never come from an unreadable input.
int RunDiff(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string database, format = "text";
    DiffOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes both spellings of an option. For "--format json" it reads the next argument and
        // advances i, so the loop does not count "json" as a file. For "--format=json" it skips
        // the 8 letters of the name and the "=", leaving "json".
        auto value = [&](const std::string& name, std::string& out) {
            if (a == name) {
                if (i + 1 >= args.size()) {
                    PrintError(name + " needs a value");
                    return false;
                }
                out = args[++i];
                return true;
            }
            out = a.substr(name.size() + 1);
            return true;
        };
        if (a == "--positions") {
            options.positions = true;
        } else if (a == "--visibility") {
            options.visibility = true;
        } else if (a == "--format" || a.rfind("--format=", 0) == 0) {
            if (!value("--format", format)) return kExitTrouble;
            if (format != "text" && format != "json") {
                PrintError("--format takes text or json, not \"" + format + "\"");
                return kExitTrouble;
            }
        } else if (a == "--database" || a.rfind("--database=", 0) == 0) {
            if (!value("--database", database)) return kExitTrouble;
        } else if (a == "--help") {
            HelpDiff(stdout);
            return kExitOk;
        } else if (a.size() > 1 && a[0] == '-') {
            PrintError("unknown option \"" + a + "\"");
            return kExitTrouble;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        HelpDiff(stderr);
        return kExitTrouble;
    }
    ConsoleUi ui;
    // The previous Ui is kept because `ui` lives only in this function. Restore puts it back on
    // each return path, and being declared after `ui` it is destroyed first, so the global Ui
    // never points at a dead object.
    Ui* previous = setUi(&ui);
    struct Restore {
        Ui* ui;
        ~Restore() { setUi(ui); }
    } restore{previous};
    NdrDbase db;
    if (!LoadEditorDatabase(db, database, -1)) return kExitTrouble;
    // Both programs refer to the same db, which is declared before them and therefore outlives
    // them.
    NdrFile first(db), second(db);
    if (!ReadProgram(files[0], db, first, nullptr)) return kExitTrouble;
    if (!ReadProgram(files[1], db, second, nullptr)) return kExitTrouble;
    SuppressUndo quiet;
    const std::vector<DiffEntry> entries = DiffPrograms(first, second, options);
    std::string out;
    if (format == "json") {
        out = FormatDiffJson(entries);
    } else {
        // Equal programs leave the text output empty, while JSON is still produced by its
        // formatter for an empty list.
        for (const DiffEntry& e : entries) out += FormatDiffLine(e) + "\n";
    }
    // Output is buffered, so a full disk may show only at the flush. Without both checks a lost
    // result would still exit with 0 or 1. An empty text passes, as 0 bytes written equals its
    // size.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        PrintError("cannot write the differences");
        return kExitTrouble;
    }
    return entries.empty() ? kExitOk : kExitDiffer;
}

const CommandFamily kDiff{"diff", "compare two programs module by module", &RunDiff, &HelpDiff};

}  // namespace

}  // namespace morvelin::cli
