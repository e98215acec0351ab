// Editing a SuperModule in its own window: filling and committing.
#include "core/supermod/smod_editor.h"

#include <memory>
#include <unordered_map>

#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/field_text.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/supermod/smodule.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// Both flags describe connections as the editing copy sees them. They are set while the editor is
// filled and cleared again from every field of the rebuilt SuperModule.
constexpr uint16_t kOutsideFlags = kFieldOutsideConnected | kFieldExternal;

// Every field of the program owned by a module outside `skip` (nested
// modules included), by identity number.
std::unordered_map<uint32_t, ModuleField*> FieldsBySerial(NdrFile& program, const SModule* skip) {
    std::unordered_map<uint32_t, ModuleField*> out;
    std::vector<Module*> all;
    for (const auto& m : program.modules()) m->CollectModules(all);
    for (Module* m : all) {
        // Encloses also holds for `skip` itself, so its own instance-name field is left out along
        // with everything nested in it. With a null `skip` nothing is left out.
        if (skip && skip->Encloses(m)) continue;
        // A SuperModule's field list also refers to the fields of its inner modules, which
        // CollectModules lists as well. The owner test enters each field only through the module
        // that owns it.
        for (ModuleField* f : m->fields())
            if (f->owner() == m) out.emplace(f->m_Serial, f);
    }
    return out;
}

// Feeds an input by the program's null source of its kind.
void FeedByNull(ModuleField& f, NdrFile& program) {
    switch (f.Type()) {
    // A control input takes no source field here, just the text "0".
    case FieldType::ED_CONTROL: f.Relink(nullptr, "0"); break;
    case FieldType::ED_SIGNAL: f.Relink(program.m_NullField, std::string()); break;
    case FieldType::ED_USEROBJ: f.Relink(program.m_NullObjField, std::string()); break;
    default: f.LinkSource(nullptr); break;
    }
}

}  // namespace

std::string SaveSuperModuleQuestion(const SModule& smod) {
    return std::string("Save changes to \"") + smod.TypeName() + "\" ?";
}

bool FillSuperModuleEditor(const SModule& smod, const NdrFile& parentIn, NdrFile& editor,
                           std::vector<ExternalLink>& links) {
    SuppressUndo quiet;
    NdrFile& parent = const_cast<NdrFile&>(parentIn);
    links.clear();
    // Cloned before the editor is cleared, so running out of memory leaves the editor's program as
    // it was. The clone keeps internal connections only, so outside ones have to be read from
    // `smod`.
    std::unique_ptr<SModule> copy = smod.CloneSModule();
    if (!copy) return false;
    editor.Clear();
    if (!editor.LoadNew(smod.TypeName())) return false;
    editor.SetViewMode(parent.GetViewMode());
    editor.m_ZoomRatio = smod.m_ZoomRatio;

    const auto& mine = smod.fields();
    const auto& theirs = copy->fields();
    // Fields are paired by position: a clone lists its name field first and then the inner
    // modules' fields in the original's order. The double bound guards against lists of different
    // length.
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
        const ModuleField* e = mine[i];
        ModuleField* c = theirs[i];
        if (e->IsOutput()) {
            for (const ModuleField* in : e->dependents())
                if (!smod.Encloses(in->owner())) {
                    c->m_Flags |= kFieldOutsideConnected;
                    break;
                }
        } else if (e->IsInput()) {
            const ModuleField* src = e->source();
            // Unconnected inputs have nothing to record, and the clone has already remade links
            // between inner modules.
            if (!src || smod.Encloses(src->owner())) continue;
            const bool real = !IsNullSource(*e);
            c->m_Flags |= kFieldOutsideConnected;
            if (real) c->m_Flags |= kFieldExternal;
            // The copy's number is recorded because the copy's modules later move into the rebuilt
            // SuperModule, where this number is looked up.
            links.push_back({c->m_Serial, src->m_Serial, real, FieldText(*e, kDisplayForm)});
        }
    }

    std::vector<std::unique_ptr<Module>> out;
    copy->BreakApart(out);
    std::vector<Module*> released;
    // Plain pointers are kept because AddModules is handed the owning ones.
    for (auto& m : out) released.push_back(m.get());
    editor.AddModules(out, editor.m_Head, false);
    for (Module* m : released) {
        if (!editor.Contains(m)) continue;
        editor.MakeNameUnique(*m, 0);
        // Outputs used outside carry the same flag, hence the extra input test.
        for (ModuleField* f : m->fields())
            if (f->m_Flags & kFieldOutsideConnected && f->IsInput()) FeedByNull(*f, editor);
    }
    // Inputs the copy left without a source get the editor's defaults.
    editor.DisconnectFrom(nullptr, false);
    (void)parent;
    return true;
}

SModule* CommitSuperModuleEditor(NdrFile& parent, SModule* smod, NdrFile& editor,
                                 const std::vector<ExternalLink>& links) {
    // Checked before any module leaves the editor, so a refusal here costs nothing.
    if (!smod || !parent.Contains(smod)) return nullptr;
    std::unique_ptr<SModule> rebuilt;
    SModule* n = nullptr;
    {
        // The new SuperModule is built unrecorded: only its insertion in
        // place of the old one is the parent's step.
        SuppressUndo quiet;
        rebuilt = std::make_unique<SModule>();
        n = rebuilt.get();
        std::vector<Module*> inner;
        // Head and tail stay behind, so an input fed by the head now has a source outside `n`,
        // which the loop further down looks for.
        for (const auto& m : editor.modules())
            if (m.get() != editor.m_Head && m.get() != editor.m_Tail) inner.push_back(m.get());
        std::vector<std::unique_ptr<Module>> taken = editor.TakeModules(inner);
        // Set before AddModules, which leaves the box alone when told to keep the place.
        n->m_Box = smod->m_Box;
        n->m_Description = smod->m_Description;
        n->m_Subs = smod->m_Subs;
        n->m_ZoomRatio = editor.m_ZoomRatio;
        n->AddModules(smod->m_Name, std::move(taken), InstanceName(*smod).c_str(), true);
        // AddModules stored the name in upper case, "Reverb" as "REVERB", so the original spelling
        // is put back.
        n->m_Name = smod->m_Name;
        if (ModuleField* own = n->NameField(); own && smod->NameField()) {
            // AddModules made a fresh name field. Giving it the old number lets lookups by number
            // find it.
            own->m_Serial = smod->NameField()->m_Serial;
            own->m_Level = smod->NameField()->m_Level;
            own->m_Flags = smod->NameField()->m_Flags;
        }
        // Inputs fed by the editor's head take the parent's head output of
        // the same name.
        for (ModuleField* f : n->fields()) {
            f->m_Flags &= uint16_t(~kOutsideFlags);
            ModuleField* src = f->source();
            // Links between inner modules moved along intact and need no change.
            if (!src || n->Encloses(src->owner())) continue;
            ModuleField* there =
                parent.m_Head ? FindFieldByAttribute(FieldAttribute(*src, AttributeCode::NAME),
                                                     AttributeCode::NAME, *parent.m_Head)
                              : nullptr;
            // A source that is not the editor's head, or has no namesake in the parent's head, is
            // replaced by the parent's null source.
            if (there && src->owner() == editor.m_Head)
                f->LinkSource(there);
            else
                FeedByNull(*f, parent);
        }
    }

    ScopedUndoGroup group(kCommitSuperModuleGroup);
    std::unique_ptr<Module> owned(rebuilt.release());
    // The old SuperModule must still be in the parent here: it marks the place, and its outputs'
    // users are read below.
    if (!parent.AddModule(owned, smod, false)) return nullptr;
    std::unordered_map<uint32_t, ModuleField*> bySerial;
    for (ModuleField* f : n->fields()) bySerial.emplace(f->m_Serial, f);
    // Outside users of the old SuperModule's outputs.
    std::vector<std::pair<ModuleField*, ModuleField*>> moves;
    // Users are collected first and changed afterwards, because changing a source alters the
    // dependents list being walked. An output whose number is gone from the new SuperModule yields
    // no move.
    for (ModuleField* f : smod->fields())
        for (ModuleField* in : f->dependents())
            if (!smod->Encloses(in->owner()))
                if (auto it = bySerial.find(f->m_Serial); it != bySerial.end())
                    moves.emplace_back(in, it->second);
    for (auto& [in, to] : moves) ChangeSource(*in, to, nullptr);
    // The inputs fed from outside.
    const auto outside = FieldsBySerial(parent, smod);
    for (const ExternalLink& l : links) {
        auto in = bySerial.find(l.inner);
        auto src = outside.find(l.source);
        // `outside` omits the old SuperModule but includes the new one, which is already inserted.
        // A source number that resolves inside the new one is therefore skipped.
        if (in == bySerial.end() || src == outside.end() || n->Encloses(src->second->owner()))
            continue;
        // Links to the head's constants are remade too, since `real` is not consulted.
        ChangeSource(*in->second, src->second, nullptr);
    }
    // Deleted only after its outside users have been moved to the new outputs.
    parent.DeleteModule(smod);
    // The inner names become the parent's, as when the modules were
    // combined.
    parent.MakeNameUnique(*n, 0);
    parent.DisconnectFrom(nullptr, false);
    n->m_LayoutDirty = 1;
    group.commit();
    return n;
}

}  // namespace morvelin
