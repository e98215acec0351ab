// The SuperModule commands of the program views.
#include "core/edit/supermod_commands.h"

#include <algorithm>

#include "core/dbase/ndr_dbase.h"
#include "core/library/library.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/supermod/smodule.h"
#include "core/textview/module_selection.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

// Counts the selection only. CombineModules drops the head and the tail afterwards, so a selection
// of just those two passes here and still yields no SuperModule.
bool CanCombineModules(const EditContext& ctx) { return ctx.selection.Count() > 1; }

SModule* SelectedSuperModule(const EditContext& ctx) {
    if (ctx.selection.Count() != 1) return nullptr;
    Module* m = ctx.selection.First();
    // The IsSuperModule test is what permits the static_cast below, and a module that is not in
    // this program is refused.
    if (!m || !m->IsSuperModule() || !ctx.program().Contains(m)) return nullptr;
    return static_cast<SModule*>(m);
}

SModule* CombineModules(EditContext& ctx, const SuperModuleNamer& name) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    std::vector<Module*> list;
    for (Module* m : ctx.selection.Modules())
        if (m != p.m_Head && m != p.m_Tail && p.Contains(m)) list.push_back(m);
    if (list.empty()) return nullptr;
    // The program's order, so that the SuperModule's connectors follow it.
    std::sort(list.begin(), list.end(),
              [&p](Module* a, Module* b) { return p.IndexOf(a) < p.IndexOf(b); });

    ScopedUndoGroup group(kMakeSuperModGroup);
    auto smod = std::make_unique<SModule>();
    // The placeholder name marks a SuperModule not named yet: SuperModuleNaming keeps OK disabled
    // as long as it finds this name at its start.
    smod->m_Name = kNewSuperModName;
    if (!name || !name(*smod)) return nullptr;  // the group is discarded
    // Ownership goes to the program next, so this plain pointer is what the rest of the function
    // works with.
    SModule* raw = smod.get();
    std::unique_ptr<Module> owned(smod.release());
    // The first listed module gives the position, so the SuperModule must be inserted while that
    // module still stands in the program, before TakeModules removes it.
    if (!p.AddModule(owned, list.front(), false)) return nullptr;
    std::vector<std::unique_ptr<Module>> taken = p.TakeModules(list);
    raw->AddModules(raw->m_Name, std::move(taken), nullptr, false);
    p.MakeNameUnique(*raw, 0);
    ctx.selection.SelectModule(raw, 0);
    group.commit();
    return raw;
}

int BreakApartSelected(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    SModule* s = SelectedSuperModule(ctx);
    if (!s) return 0;
    ScopedUndoGroup group(kBreakApartGroup);
    {
        // Every connector shows again once it is an ordinary module's.
        ScopedUndoGroup reveal("");
        for (ModuleField* f : s->fields()) RevealField(1, *f);
        reveal.commit();
    }
    std::vector<std::unique_ptr<Module>> out;
    s->BreakApart(out);
    std::vector<Module*> released;
    // The pointers are noted now because AddModules takes the modules out of the list.
    for (auto& m : out) released.push_back(m.get());
    // The released modules are placed relative to s, so s is deleted only after they are in.
    p.AddModules(out, s, false);
    p.DeleteModule(s);
    ctx.selection.Clear();
    int n = 0;
    for (Module* m : released) {
        if (!p.Contains(m)) continue;
        p.MakeNameUnique(*m, 0);
        // The first module replaces the selection; the later ones are added to it with the control
        // key. One that cannot be selected still counts in n.
        if (ctx.selection.CanSelect(m)) ctx.selection.SelectModule(m, n ? kKeyControl : 0);
        ++n;
    }
    group.commit();
    return n;
}

SModule* CreateFromFile(EditContext& ctx, const std::string& path) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    ScopedUndoGroup group(kLoadSuperModGroup);
    std::unique_ptr<SModule> s = BuildFromFile(path, ctx.db);
    SModule* raw = s.get();
    Module* after = ctx.selection.First();
    // The new module goes after the first selected module, or else after the head, or else after
    // the first module of the program.
    if (!after || !p.Contains(after)) after = p.m_Head ? p.m_Head : p.First();
    // Keeps the tail last: with five modules and the tail selected, the anchor becomes the one at
    // index 3.
    if (after == p.m_Tail && p.Count() > 1) after = p.At(p.Count() - 2);
    std::unique_ptr<Module> owned(s.release());
    // raw is tested first, so a file that gave no SuperModule never reaches AddModule.
    if (!raw || !p.AddModule(owned, after, true)) {
        messageBox(kCannotLoadNodrelText, "", BoxIcon::Warning, BoxButtons::Ok);
        group.commit();
        return nullptr;
    }
    p.MakeNameUnique(*raw, 0);
    p.DisconnectFrom(nullptr, false);
    ctx.selection.SelectModule(raw, 0);
    group.commit();
    return raw;
}

bool SaveSuperModuleToFile(EditContext& ctx, const std::string& path) {
    SModule* s = SelectedSuperModule(ctx);
    return s && SaveAsProgram(*s, ctx.db, path);
}

bool AddSelectedToLibrary(EditContext& ctx, const GroupChooser& choose) {
    SModule* s = SelectedSuperModule(ctx);
    return s && AddToLibrary(*s, ctx.db, choose);
}

bool RenameSuperModule(EditContext& ctx, const SuperModuleNamer& name) {
    HistoryScope scope(ctx.history());
    SModule* s = SelectedSuperModule(ctx);
    // A namer that returns false ends the command before the document is marked modified.
    if (!s || !name || !name(*s)) return false;
    s->m_LayoutDirty = 1;
    // The new name is no step of the history: the document stays
    // modified until it is saved.
    ctx.doc.SetModified(true);
    return true;
}

bool HideInternalsSelected(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    SModule* s = SelectedSuperModule(ctx);
    if (!s) return false;
    // One group around the whole change, so that it is undone in a single step.
    ScopedUndoGroup group(kHideAllFieldsGroup);
    s->HideInternals(false, false);
    group.commit();
    return true;
}

// ---- dialog 112 ----

SuperModuleNaming::SuperModuleNaming(const NdrFile& program, const SModule& smod)
    : name(smod.m_Name),
      description(smod.m_Description),
      keys(smod.m_Subs.keys),
      replacements(smod.m_Subs.replacements),
      m_Program(program),
      m_SModule(smod) {
    // The dialog works on copies; the SuperModule keeps its own values until Accept.
    for (int i = 0; i < 4; ++i) ticked[size_t(i)] = smod.m_Subs.enabled(i);
    m_Ok = name != kNewSuperModName;
}

void SuperModuleNaming::SetReplacement(int i, const std::string& text) {
    replacements[size_t(i)] = text;
    // The tick follows the text: typing a replacement switches it on, emptying it switches it off.
    ticked[size_t(i)] = !text.empty();
}

void SuperModuleNaming::SetName(const std::string& text) {
    name = text;
    // A SuperModule without a name could not be told apart from others,
    // nor written as a group line.
    bool blank = true;
    // Spaces and control characters count as blank. The unsigned type matters: bytes from 128 up
    // would be negative as signed char and be taken for blanks.
    for (unsigned char c : text)
        if (c > 32) blank = false;
    m_Ok = !blank && IsNameFree(text, m_Program, &m_SModule, LibraryIndex::Global());
}

bool SuperModuleNaming::Accept(SModule& smod) const {
    if (!m_Ok) return false;
    // Both checks come before the first assignment, so a refusal leaves the SuperModule unchanged.
    if (!CheckSubstitutionKeys(keys)) return false;
    smod.m_Description = description;
    smod.m_Subs.keys = keys;
    smod.m_Subs.replacements = replacements;
    uint8_t bits = 0;
    // Packs the ticks into one byte, entry i in bit i: ticks on entries 0 and 2 give 1 + 4 = 5.
    // The byte starts at 0, so an entry without a tick is switched off.
    for (int i = 0; i < 4; ++i)
        if (ticked[size_t(i)]) bits |= uint8_t(1u << i);
    smod.m_Subs.bits = bits;
    smod.m_Name = name;
    return true;
}

}  // namespace morvelin
