// Cut, Copy and Paste.
#include "core/edit/clipboard.h"

#include <algorithm>
#include <unordered_map>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/edit_commands.h"
#include "core/nodrel/field_text.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "core/textview/text_edit.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// The text of a field paste: the first line only, so that a value never
// holds a line break (it would split the module's line in the file).
std::string FirstLine(const std::string& text) {
    const size_t end = text.find_first_of("\r\n");
    std::string line = end == std::string::npos ? text : text.substr(0, end);
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    // Copy gives a text in the display form, quoted; pasting it back must
    // not add a pair of quotes each time.
    if (line.size() > 1 && line.front() == '"' && line.back() == '"')
        line = line.substr(1, line.size() - 2);
    return line;
}

// The module text of a copy: each module's line(s), then a blank line.
std::string ModulesText(const std::vector<Module*>& modules) {
    std::string out;
    for (const Module* m : modules) {
        m->WriteText(out);
        out += "\r\n";
    }
    return out;
}

// Inputs of the pasted modules that still hold a reference as text (from
// plain text that named modules of this program) are connected now.
void ConnectTextReferences(NdrFile& p, const std::vector<Module*>& pasted) {
    for (Module* m : pasted) {
        const std::vector<ModuleField*> fields = m->fields();
        for (ModuleField* f : fields) {
            if (!f->IsInput() || f->source() || IsNumericLooking(f->value())) continue;
            const std::string value = f->value();
            const size_t dash = value.rfind('-');
            if (dash == std::string::npos) continue;
            Module* src = p.FindModule(value.substr(0, dash));
            if (ModuleField* out = src ? FindFieldByAttribute(value.substr(dash + 1),
                                                              AttributeCode::CONNECT_TAG, *src)
                                       : nullptr)
                if (out->Type() == OutputTypeOf(f->Type())) SetSource(*f, out, true, p);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- availability

bool CanCopy(const EditContext& ctx) {
    if (!ctx.selection.First()) return false;
    const ModuleField* f = ctx.selection.SelectedField();
    return !f || IsValueField(*f);
}

bool CanCut(const EditContext& ctx) {
    return ctx.selection.First() && !ctx.selection.SelectedField();
}

bool CanPaste(const EditContext& ctx) {
    const ModuleField* f = ctx.selection.SelectedField();
    if (f) return IsValueField(*f) && !ui().clipboardText().empty();
    return !ui().clipboardText().empty() || ui().clipboardData(kClipFormat).has_value();
}

// ---------------------------------------------------------------- the block

bool MakeClipBlock(NdrFile& program, const std::vector<Module*>& modules, std::string& block,
                   std::string& error) {
    block.clear();
    SuppressUndo quiet;
    NdrFile scratch(program.database());
    if (!scratch.LoadNew(kClipProgramTitle)) {
        error = "Cannot make the clipboard program";
        return false;
    }
    // Lend the modules to the scratch program, between its head and tail,
    // so that their connections among themselves are stored.
    std::vector<Module*> order;
    for (const auto& m : program.modules()) order.push_back(m.get());
    std::vector<Module*> lent;
    for (Module* m : modules) {
        if (!program.Contains(m) || m == program.m_Head || m == program.m_Tail) continue;
        std::unique_ptr<Module> taken = program.Take(m);
        if (!taken) continue;
        scratch.InsertAt(scratch.Count() - (scratch.m_Tail ? 1 : 0), std::move(taken));
        lent.push_back(m);
    }
    // Inputs fed by this program's head (the device's inputs) are stored
    // as fed by the block's head, so a paste can feed them from its own.
    std::vector<std::pair<ModuleField*, ModuleField*>> relinked;  // input, its own source
    if (program.m_Head && scratch.m_Head)
        for (Module* m : lent)
            for (ModuleField* f : m->fields()) {
                ModuleField* src = f->IsInput() ? f->source() : nullptr;
                if (!src || src->owner() != program.m_Head) continue;
                ModuleField* same =
                    FindFieldByAttribute(FieldAttribute(*src, AttributeCode::CONNECT_TAG),
                                         AttributeCode::CONNECT_TAG, *scratch.m_Head);
                if (!same || same->Type() != src->Type()) continue;
                f->LinkSource(same);
                relinked.emplace_back(f, src);
            }
    std::string stored;
    const bool ok = !lent.empty() && ProgramArchive(scratch, stored, error);
    for (const auto& [f, src] : relinked) f->LinkSource(src);
    // Everything goes back in its old order.
    std::unordered_map<Module*, std::unique_ptr<Module>> pool;
    for (auto& m : program.TakeAll()) pool[m.get()] = std::move(m);
    for (Module* m : lent) pool[m] = scratch.Take(m);
    for (Module* m : order)
        if (auto it = pool.find(m); it != pool.end() && it->second)
            program.Append(std::move(it->second));
    program.FindHeadTail();
    if (!ok) {
        if (lent.empty()) error = "No modules to copy";
        return false;
    }
    if (stored.size() > kMaxClipProgram) {
        error = kCopyTooLargeText;
        return false;
    }
    const size_t n = stored.size();
    block.reserve(n + 2);
    block.push_back(char(n & 0xFF));
    block.push_back(char((n >> 8) & 0xFF));
    block += stored;
    return true;
}

bool ReadClipBlock(const std::string& block, NdrFile& scratch, std::string& error) {
    if (block.size() < 2) {
        error = kBadClipboardDataText;
        return false;
    }
    const size_t n = size_t(uint8_t(block[0])) | (size_t(uint8_t(block[1])) << 8);
    if (n == 0 || n > block.size() - 2) {
        error = kBadClipboardDataText;
        return false;
    }
    if (!ReadProgramArchive(std::string_view(block).substr(2, n), kClipFormat, scratch)) {
        error = kBadClipboardDataText;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Copy and Cut

bool Copy(EditContext& ctx) {
    SuppressUndo quiet;
    if (ModuleField* f = ctx.selection.SelectedField()) {
        if (f->value().empty() && !f->source()) return false;
        const std::string text = FieldText(*f, kDisplayForm);
        if (text.empty()) return false;
        ui().setClipboard(text, std::string(), std::string());
        return true;
    }
    const std::vector<Module*> mods = ctx.selection.Modules();
    if (mods.empty()) return false;
    const std::string text = ModulesText(mods);
    std::string block, error;
    bool anyModule = false;
    for (const Module* m : mods)
        if (m != ctx.program().m_Head && m != ctx.program().m_Tail) anyModule = true;
    if (anyModule && !MakeClipBlock(ctx.program(), mods, block, error)) {
        // Nothing goes on the clipboard half-way.
        messageBox(error, kCannotCopyCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    ui().setClipboard(text, block.empty() ? std::string() : std::string(kClipFormat), block);
    return true;
}

bool Cut(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    if (!CanCut(ctx) || !Copy(ctx)) return false;
    DeleteSelectedModules(ctx);
    return true;
}

// ---------------------------------------------------------------- Paste

namespace {

bool PasteField(EditContext& ctx, ModuleField& field) {
    HistoryScope scope(ctx.history());
    if (!IsValueField(field)) {
        messageBox(kCannotPasteFieldText, kCannotPasteCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    if (IsNumericField(field) && field.m_Users != 0) {
        // A count of repeated fields: only Add and Delete Repeating Field
        // keep the fields it counts in step with it.
        messageBox(kUseAddRepeatingText, kHelpfulCaption, BoxIcon::Information, BoxButtons::Ok);
        return false;
    }
    const std::string text = FirstLine(ui().clipboardText());
    if (text.empty()) {
        messageBox(kNoClipboardDataText, kCannotPasteCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    // A pasted value gets the checks a typed one gets, with their boxes;
    // a refused one changes nothing.
    if (CommitFieldEdit(ctx.program(), field, field.value(), text, ctx.history()) !=
        EditResult::Applied)
        return false;
    return true;
}

// Selects the pasted modules as one block and names them uniquely.
void SelectPasted(EditContext& ctx, const std::vector<Module*>& pasted) {
    NdrFile& p = ctx.program();
    if (!ctx.selection.Program()) ctx.selection.SetProgram(&p);
    ctx.selection.Clear();
    bool first = true;
    for (Module* m : pasted) {
        if (!p.Contains(m)) continue;
        p.MakeNameUnique(*m, 0);
        ctx.selection.SelectModule(m, first ? 0 : kKeyShift);
        first = false;
    }
}

}  // namespace

bool Paste(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    if (ModuleField* f = ctx.selection.SelectedField()) return PasteField(ctx, *f);

    NdrFile& p = ctx.program();
    std::string error;
    bool fromText = false;
    std::vector<std::pair<ModuleField*, std::string>> headInputs;  // input, the head output's tag
    auto scratch = std::make_unique<NdrFile>(ctx.db);
    {
        SuppressUndo quiet;
        if (std::optional<std::string> block = ui().clipboardData(kClipFormat)) {
            if (ReadClipBlock(*block, *scratch, error)) {
                scratch->FindHeadTail();
                if (Module* h = scratch->m_Head) {
                    // Inputs fed by the block's head (the device's inputs)
                    // are fed by this program's head once pasted.
                    for (const auto& m : scratch->modules())
                        if (m.get() != h)
                            for (ModuleField* f : m->fields())
                                if (f->IsInput() && f->source() && f->source()->owner() == h)
                                    headInputs.push_back(
                                        {f,
                                         FieldAttribute(*f->source(), AttributeCode::CONNECT_TAG)});
                    scratch->Take(h).reset();
                }
                if (Module* t = scratch->m_Tail) scratch->Take(t).reset();
                scratch->FindHeadTail();
            }
        } else if (const std::string text = ui().clipboardText(); !text.empty()) {
            fromText = true;
            if (ReadProgramText(text, &ctx.db, false, *scratch) == 0)
                error = kBadClipboardText;
            else
                scratch->ResolveConnections(false);
        } else {
            error = kUnknownClipFormatText;
        }
    }
    const bool wholeProgram = error.empty() && scratch->m_Head != nullptr;
    if (wholeProgram && ctx.selection.Count() > 0) error = kHeadIntoProgramText;
    if (error.empty() && scratch->Empty()) error = kBadClipboardDataText;
    if (!error.empty()) {
        messageBox(error, kCannotPasteCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }

    if (wholeProgram) {
        if (p.Count() > 2 && messageBox(kPasteProgramQuestion, kPasteProgramCaption,
                                        BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
            return false;
        std::vector<Module*> pasted;
        {
            // The history is cleared below: nothing of this is recorded.
            SuppressUndo quiet;
            ctx.selection.Clear();
            p.DeleteAll();
            for (auto& m : scratch->TakeAll()) pasted.push_back(p.Append(std::move(m)));
            p.FindHeadTail();
            SelectPasted(ctx, pasted);
            p.DisconnectFrom(nullptr, false);
        }
        // The steps recorded so far refer to modules that no longer exist;
        // the program no longer is its file's.
        ctx.doc.ClearHistory();
        ctx.doc.SetModified(true);
        return true;
    }

    ScopedUndoGroup group(kPasteModuleGroup);
    if (Module* t = scratch->m_Tail) {
        std::unique_ptr<Module> tail = scratch->Take(t);
        ForgetObject(tail.get());
    }
    Module* at = InsertionPoint(ctx);
    if (!at) {
        messageBox(kBadClipboardDataText, kCannotPasteCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    std::vector<std::unique_ptr<Module>> modules = scratch->TakeAll();
    std::vector<Module*> pasted;
    for (const auto& m : modules) pasted.push_back(m.get());
    p.AddModules(modules, at, true);
    // Modules that could not be inserted are destroyed with `modules`.
    for (const auto& m : modules) std::erase(pasted, m.get());
    modules.clear();
    if (pasted.empty()) return false;
    if (ctx.placer) ctx.placer->PlaceAdded(p, pasted, true);
    SelectPasted(ctx, pasted);
    if (fromText) ConnectTextReferences(p, pasted);
    if (!headInputs.empty() && p.m_Head) {
        // Only the fields of modules that were inserted still exist: they
        // are looked up from the pasted modules, never read from the list.
        const std::unordered_map<const ModuleField*, std::string> tags(headInputs.begin(),
                                                                       headInputs.end());
        for (Module* m : pasted) {
            const std::vector<ModuleField*> fields = m->fields();
            for (ModuleField* f : fields) {
                auto it = tags.find(f);
                if (it == tags.end() || f->source()) continue;
                ModuleField* out =
                    FindFieldByAttribute(it->second, AttributeCode::CONNECT_TAG, *p.m_Head);
                if (out && out->Type() == OutputTypeOf(f->Type())) SetSource(*f, out, true, p);
            }
        }
    }
    p.DisconnectFrom(nullptr, false);
    group.commit();
    return true;
}

}  // namespace morvelin
