// The general text form of a program and its write-back.
#include "core/edit/text_writeback.h"

#include "core/edit/edit_context.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

// The limit is inclusive: 63999 bytes pass and 64000 bring up the box. A refusal also empties the
// caller's text, so an earlier one cannot be taken for this program's.
bool ProgramToText(const NdrFile& program, std::string& text) {
    std::string out;
    WriteModules(out, program);
    if (out.size() > kMaxProgramText) {
        messageBox(kTextTooLongText, kEditingAsTextCaption, BoxIcon::Warning, BoxButtons::Ok);
        text.clear();
        return false;
    }
    text = std::move(out);
    return true;
}

bool WriteBackText(const std::string& text, const NdrDbase& db, EditDocument& doc) {
    if (text.size() > kMaxProgramText) {
        messageBox(kTextTooLongText, kEditingAsTextCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    // The text is parsed into a separate program, so a failed read returns before the document's
    // own modules are touched.
    NdrFile scratch(db);
    if (ReadProgramText(text, &db, false, scratch) == 0) {
        messageBox(kTextNotReadText, kEditingAsTextCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    NdrFile& program = doc.Program();
    {
        // The history is cleared below: nothing of this is recorded.
        SuppressUndo quiet;
        program.DeleteAll();
        // Ownership of the modules moves over from the scratch program. Connections are resolved
        // only after the last one is in, since a module may refer to a later one.
        for (auto& m : scratch.TakeAll()) program.Append(std::move(m));
        program.FindHeadTail();
        ResolveConnections(program, true);
        program.DisconnectFrom(nullptr, false);
    }
    doc.ClearHistory();
    doc.SetModified(true);
    return true;
}

}  // namespace morvelin
