// morvelin-cli graphic commands.
//
// reposition IN OUT [--database DB]: lays the program out as re-Position
//     does (without the fit to a window) and writes it to OUT.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/options.h"
#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"
#include "core/graphic/placement.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "core/undo/undo.h"

namespace morvelin::cli {

namespace {

void HelpReposition(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli reposition IN OUT [--database DB]\n\n"
                 "Reads the program IN, lays it out again from its connections as the editor's\n"
                 "re-Position does (the audio path from the inputs to the outputs in one row at\n"
                 "y = 100, x = 100, 250, 400, ...; the other modules beside and below the ones\n"
                 "they exchange values with; the unconnected ones in a row below; a long row\n"
                 "wraps into bands one under another, for a 4:3 page), without the fit to a\n"
                 "window, and writes it to OUT in the form OUT's extension selects;\n"
                 "an extended OUT asks the editor to fit it to the window when it opens.\n\n"
                 "--database DB  the module database (default: the one the editor loads)\n");
}

// Loads the database, reads the program, resolves its connections, lays it out and writes it. The
// order matters: each step works on what the one before it left in db or program. A wrong command
// line gives the usage status, anything later that fails gives the failed status.
int RunReposition(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string database;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsOption(a, "--database")) {
            if (!OptionValue(args, i, "--database", database)) return kExitUsage;
        } else if (a.size() > 1 && a[0] == '-') {
            PrintError("unknown option \"" + a + "\"");
            return kExitUsage;
        } else {
            positional.push_back(a);
        }
    }
    // Checked before the database is loaded, so a wrong call costs nothing and leaves OUT
    // untouched.
    if (positional.size() != 2) {
        HelpReposition(stderr);
        return kExitUsage;
    }
    NdrDbase db;
    const std::string path = database.empty() ? DatabaseFileName().path : database;
    // A file that loads but brings no operators is refused too. The count is taken before
    // AddNodeOperators, so it reflects the file alone.
    if (!db.LoadDatabase(path, 0) || db.OperatorCount() == 0) {
        // LastError may be empty when the load worked but held no operators; the general text then
        // stands in.
        PrintError(path + ": " +
                   (db.LastError().empty() ? "cannot read the module database" : db.LastError()));
        return kExitFailed;
    }
    // Done after the load and before the program is read against db, the same order `device send`
    // uses.
    db.AddNodeOperators();
    SuppressUndo quiet;
    NdrFile program(db);
    std::string reason;
    ReadNotes notes;
    // The result is kept instead of tested at once, so that the notes are shown whether or not the
    // read succeeded.
    const bool read = ReadProgramFile(positional[0], db, false, program, &reason, &notes);
    ShowReadNotes(notes);  // through the console, as the editor shows them
    if (!read) {
        PrintError(positional[0] + ": cannot read the program" +
                   (reason.empty() ? "" : " (" + reason + ")"));
        return kExitFailed;
    }
    // The layout is worked out from the connections, so they have to be resolved first.
    ResolveConnections(program, true);
    Reposition(program);
    // The fit to the window is left to the editor: the first paint fits.
    program.m_ZoomRatio = -1.0f;
    // This inner reason hides the one used for reading, so text left by the read cannot turn up in
    // a write error. It stays in scope for the message below.
    if (std::string reason; !WriteProgramFile(positional[1], program, &reason)) {
        PrintError(positional[1] + ": cannot write the program" +
                   (reason.empty() ? "" : " (" + reason + ")"));
        return kExitFailed;
    }
    return kExitOk;
}

const CommandFamily kReposition{"reposition", "lay a program out again from its connections",
                                &RunReposition, &HelpReposition};

}  // namespace

}  // namespace morvelin::cli
