/*
 * Turns user commands into requests on a SysexLink, and merges the values of a received program
 * into the open document. A request passes a message code, an optional payload and an optional
 * reply target, and the link's result goes back to the caller. Size and writability are tested
 * before the request, so a refusal shows a box and leaves the link untouched. UpdateParameters
 * uses no link: it parses the text into a second program, pairs the modules of both by position
 * and copies values inside one undo group.
 */
#include "core/device/device_ops.h"

#include <vector>

#include "core/dbase/database_file.h"
#include "core/device/device_receiver.h"
#include "core/document/document_rules.h"
#include "core/edit/edit_context.h"
#include "core/io/regular_file.h"
#include "core/link/sysex_codec.h"
#include "core/link/sysex_link.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/caption_box.h"
#include "core/program/module_field.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/supermod/smodule.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

// The wording promises that nothing went out, so callers show it before any request and then
// return.
std::string TooLongText(std::size_t size, std::size_t limit) {
    return "The text is " + std::to_string(size) + " bytes long; the Vortan takes at most " +
           std::to_string(limit) + ". Nothing was sent.";
}

bool ConfirmGet(bool documentModified) {
    if (!documentModified) return true;
    return CaptionBox(kLoadingFromMidiCaption, kChangesLostText, true) == BoxAnswer::Yes;
}

namespace {
// Depth first, in list order: a top level of A and S, where S holds B and T, and T holds C, gives
// A, B, T, C. S is left out because it is not nested. The pointers are borrowed, so the program
// must outlive the list.
void Flatten(const ModuleList& list, bool nested, std::vector<Module*>& out) {
    for (std::size_t i = 0; i < list.Count(); ++i) {
        Module* m = list.At(i);
        if (m->IsComment()) continue;
        if (auto* s = dynamic_cast<SModule*>(m)) {
            if (nested) out.push_back(m);
            Flatten(s->inner(), true, out);
        } else {
            out.push_back(m);
        }
    }
}
}  // namespace

int UpdateParameters(EditDocument& doc, std::string_view receivedText) {
    NdrFile& current = doc.Program();
    NdrFile received(current.database());
    std::size_t zero = receivedText.find('\0');
    if (zero != std::string_view::npos) receivedText = receivedText.substr(0, zero);
    // Unlike a mismatch, a text that yields no program returns -1 without a box from here.
    if (ReadProgramText(receivedText, &current.database(), false, received) == 0) return -1;
    ResolveConnections(received, true);
    std::vector<Module*> mine, theirs;
    Flatten(current, false, mine);
    Flatten(received, false, theirs);
    bool same = mine.size() == theirs.size();
    // A difference in length makes the loop condition false at once, so theirs is never indexed
    // past its end.
    for (std::size_t i = 0; same && i < mine.size(); ++i)
        same = mine[i]->TypeName() == theirs[i]->TypeName();
    // Checked in full before anything is copied, so a mismatch found late
    // leaves the program as it was.
    if (!same) {
        messageBox(kPresetsNotSameText, kUpdatingParametersCaption, BoxIcon::Warning,
                   BoxButtons::Ok);
        return -1;
    }
    int changed = 0;
    HistoryScope scope(doc.History());
    ScopedUndoGroup group(kUpdateParamsGroup);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        for (std::size_t k = 0; k < mine[i]->FieldCount(); ++k) {
            ModuleField* f = mine[i]->FieldAt(k);
            ModuleField* g = theirs[i]->FieldAt(k);
            // The field count comes from the document's module, hence the null test on the
            // received field. Equal values are skipped so that the count, which decides whether
            // the group is committed, holds real changes only.
            if (!f || !g || f->source() || f->value() == g->value()) continue;
            f->ChangeText(g->value());
            ++changed;
        }
    }
    // The document is modified by the command in its history; one that
    // changed nothing leaves no entry.
    if (changed > 0) group.commit(doc.History());
    return changed;
}

int GetProgram(SysexLink& link, ReplyTarget* target) {
    return link.Request(target, kCodeGetProgram, {}, true);
}

int SendProgram(SysexLink& link, ReplyTarget* target, const NdrFile& program) {
    std::string text = ProgramText(program);
    // Exactly 60000 bytes still pass; 60001 are refused.
    if (text.size() > kMaxProgramText) {
        messageBox(TooLongText(text.size(), kMaxProgramText));
        return kCommNoMemory;
    }
    int code = ReadIntSetting(kQuentaraSection, kErrorsOnScreenKey, 0) != 0
                   ? kCodeProgramErrorsOnScreen
                   : kCodeProgram;
    return link.Request(target, code, text, true);
}

// The code stays kCodeProgram whatever ErrorsOnScreen says, unlike SendProgram.
int SendText(SysexLink& link, ReplyTarget* target, std::string_view text) {
    if (text.size() > kMaxSendText) {
        messageBox(TooLongText(text.size(), kMaxSendText));
        return kCommNoMemory;
    }
    return link.Request(target, kCodeProgram, text, true);
}

int GetDatabase(SysexLink& link) {
    // The same path DeviceReceiver stores the upload under, tested before the device is asked for
    // it.
    const std::string path = DatabaseUploadPath(-1);
    if (!IsWritable(path)) {
        messageBox(path, kDbaseNotWriteableCaption, BoxIcon::Error, BoxButtons::Ok);
        return kCommError;
    }
    return link.Request(nullptr, kCodeGetDatabase, {}, true);
}

// With no target, DeviceReceiver offers the reply to the user to save.
int GetUserFiles(SysexLink& link) { return link.Request(nullptr, kCodeGetUserFiles, {}, true); }

int GetSetup(SysexLink& link) { return link.Request(nullptr, kCodeGetSetup, {}, true); }

// The code matters only for a ".bim" path; a raw file is sent without it. The match covers the
// whole path, folder names included.
int SendDumpFile(SysexLink& link, int code, const std::string& path) {
    // Only a regular file is read, without blocking on a FIFO; the box
    // says why another is refused.
    if (path.find(".bim") != std::string::npos) {
        const FileRead file = ReadRegularFile(path, kMaxDumpFileBytes);
        if (!file.ok) {
            detailBox(kCannotProcessFileText + path, std::string(), file.reason);
            return kCommError;
        }
        return link.SendDeviceMessage(code, GuardedBlock(file.data), false);
    }
    std::string reason;
    int r = link.SendRawFile(path, &reason);
    if (r == -1) detailBox(kCannotProcessFileText + path, std::string(), reason);
    return r;
}

int ChooseAndSendDump(SysexLink& link, int code) {
    auto path = ui().chooseOpenFile("Open", DefaultFileName(code), DumpFileFilters());
    if (!path) return kCommOk;
    return SendDumpFile(link, code, *path);
}

}  // namespace morvelin
