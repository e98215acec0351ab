// SuperModules: the object and its model operations.
#include "core/supermod/smodule.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>

#include "core/dbase/ndr_dbase.h"
#include "core/layout/module_layout.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/model_steps.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// The instance-name field of a module: its "opstart_name" field.
ModuleField* NameFieldOf(Module& m) {
    if (m.IsSuperModule()) return static_cast<SModule&>(m).NameField();
    return InstanceNameField(m);
}

void Hide(ModuleField& f) {
    if (f.m_Flags & kFieldAlwaysHidden) return;
    RevealField(0, f);
}

// The path of a field inside `top`: the instance names of the modules
// from `top` (excluded) down to the field's owner, joined by "/", then "-"
// and the field's name with its repeat index.
std::string PathInside(const ModuleField& f, const Module* top) {
    std::string path;
    for (const Module* m = f.owner(); m && m != top; m = m->m_Parent) {
        path = path.empty() ? InstanceName(*m) : InstanceName(*m) + "/" + path;
        if (m->m_Parent == m) break;
    }
    return path + "-" + FieldAttribute(f, AttributeCode::NAME);
}

}  // namespace

// ---- undo steps ----

// Undoing the combination: the inner modules leave the SuperModule again,
// with their former boxes, and go back into the list that holds the
// SuperModule, in their former order together with the comment lines the
// combination dropped; when the SuperModule is in no list, the step keeps
// them.
class SModuleAddModulesStep : public UndoStep {
public:
    explicit SModuleAddModulesStep(SModule& smod)
        : UndoStep(kSModuleAddModulesStep), m_SModule(&smod) {}

    void Remember(Module& m) { m_Entries.push_back({LiveRef<Module>(&m), nullptr, m.m_Box}); }
    void KeepComment(std::unique_ptr<Module> m) {
        m_Entries.push_back({LiveRef<Module>(), std::move(m), Rect16{}});
    }

    void Undo() override {
        SModule* s = m_SModule.get();
        if (!s) return;
        SuppressUndo quiet;
        std::vector<std::unique_ptr<Module>> released;
        m_Released.clear();
        m_InstanceName = InstanceName(*s);
        for (auto& e : m_Entries) {
            if (e.comment) {
                m_Released.push_back({LiveRef<Module>(e.comment.get()), true, Rect16{}});
                released.push_back(std::move(e.comment));
                continue;
            }
            Module* m = e.module.get();
            if (!m || m->container() != &s->m_Inner) continue;
            std::unique_ptr<Module> owned = s->m_Inner.Take(m);
            m_Released.push_back({LiveRef<Module>(m), false, owned->m_Box});
            owned->m_Box = e.box;
            released.push_back(std::move(owned));
        }
        while (s->InnerCount()) {
            Module* m = s->InnerAt(0);
            m_Released.push_back({LiveRef<Module>(m), false, m->m_Box});
            released.push_back(s->m_Inner.Take(m));
        }
        // The inner fields have left with their modules; the own
        // instance-name field goes too.
        ModuleField* own = s->NameField();
        s->m_Fields.clear();
        if (own) s->m_Fields.push_back(own);
        s->DropNameField();
        for (auto& m : released) {
            m->m_Parent = m.get();
            m->m_LayoutDirty = 1;
            if (ModuleField* nf = NameFieldOf(*m)) nf->m_Flags &= uint16_t(~kFieldAlwaysHidden);
        }
        // They go directly after the SuperModule, in order: the list is then
        // as it was when they were taken out of it to be combined, so the
        // steps recorded before this one find them where they left them.
        ModuleList* list = s->container();
        int at = list ? list->IndexOf(s) : -1;
        for (auto& m : released) {
            if (list && at >= 0) {
                list->InsertAt(size_t(++at), std::move(m));
            } else {
                m_Kept.push_back(std::move(m));
            }
        }
        m_Entries.clear();
    }

    // Takes the modules Undo released in again, with the boxes they had
    // inside, and drops the comment lines again.
    void Redo() override {
        SModule* s = m_SModule.get();
        if (!s || s->InnerCount()) return;
        SuppressUndo quiet;
        std::vector<Released> released;
        released.swap(m_Released);
        for (const Released& r : released) {
            Module* m = r.module.get();
            if (!m) continue;
            // Kept here, waiting as an orphan (Redo of the steps before
            // this one took it out for it), or in a list.
            std::unique_ptr<Module> owned = TakeKept(m);
            if (!owned) owned = ReclaimOrphan(m);
            if (!owned && m->container()) owned = m->container()->Take(m);
            if (!owned) continue;
            if (r.comment) {
                KeepComment(std::move(owned));
                continue;
            }
            Remember(*owned);
            owned->m_Box = r.innerBox;
            s->TakeInner(std::move(owned));
        }
        s->MakeNameField(m_InstanceName);
        s->m_LayoutDirty = 1;
    }

private:
    std::unique_ptr<Module> TakeKept(Module* m) {
        for (auto it = m_Kept.begin(); it != m_Kept.end(); ++it)
            if (it->get() == m) {
                std::unique_ptr<Module> owned = std::move(*it);
                m_Kept.erase(it);
                return owned;
            }
        return nullptr;
    }
    struct Entry {
        LiveRef<Module> module;
        std::unique_ptr<Module> comment;
        Rect16 box;
    };
    // What Undo released, in order, for Redo.
    struct Released {
        LiveRef<Module> module;
        bool comment;
        Rect16 innerBox;
    };
    LiveRef<SModule> m_SModule;
    std::vector<Entry> m_Entries;
    std::vector<std::unique_ptr<Module>> m_Kept;
    std::vector<Released> m_Released;
    std::string m_InstanceName;
};

// Undoing a break-apart: the released modules that still exist and sit in
// a list go back into the SuperModule, at SuperModule-relative places.
class SModuleBreakApartStep : public UndoStep {
public:
    SModuleBreakApartStep(SModule& smod, const std::string& instanceName)
        : UndoStep(kSModuleBreakApartStep), m_SModule(&smod), m_InstanceName(instanceName) {
        // Counted as a step that may put the modules back, so that undoing
        // their insertion elsewhere keeps them for this step.
        for (size_t i = 0; i < smod.InnerCount(); ++i) {
            m_Inner.emplace_back(smod.InnerAt(i));
            smod.InnerAt(i)->AddStepRef();
        }
    }
    ~SModuleBreakApartStep() override {
        for (auto& ref : m_Inner)
            if (Module* m = ref.get()) {
                m->ReleaseStepRef();
                if (m->StepRefs() == 0 && IsOrphan(m)) DropOrphan(m);
            }
    }

    void Undo() override {
        SModule* s = m_SModule.get();
        if (!s || s->InnerCount()) return;
        SuppressUndo quiet;
        const Rect16 o = s->m_Box;
        for (auto& ref : m_Inner) {
            Module* m = ref.get();
            if (!m || m->m_Parent != m) continue;
            // Undoing the insertion of the released modules left them as
            // orphans; otherwise they are taken from the list they are in.
            std::unique_ptr<Module> owned = ReclaimOrphan(m);
            if (!owned && m->container()) owned = m->container()->Take(m);
            if (!owned) continue;
            if (o.width() != 0)
                SetBox(m->m_Box.left - o.left, m->m_Box.top - o.top, kModuleSize, *m);
            s->TakeInner(std::move(owned));
        }
        s->MakeNameField(m_InstanceName);
        s->m_LayoutDirty = 1;
    }

    // Breaks the SuperModule apart again. The released modules wait as
    // orphans for the steps that put them into a list after this one (as
    // BreakApart handed them to its caller); the shown names come back
    // with the "RevealField" steps recorded after this one.
    void Redo() override {
        SModule* s = m_SModule.get();
        if (!s || !s->InnerCount()) return;
        SuppressUndo quiet;
        const Rect16 o = s->m_Box;
        while (s->InnerCount()) {
            std::unique_ptr<Module> m = s->m_Inner.Take(s->InnerAt(0));
            m->m_Parent = m.get();
            m->m_LayoutDirty = 1;
            if (o.width() != 0)
                SetBox(m->m_Box.left + o.left, m->m_Box.top + o.top, kModuleSize, *m);
            if (ModuleField* nf = NameFieldOf(*m)) nf->m_Flags &= uint16_t(~kFieldAlwaysHidden);
            KeepOrphan(std::move(m));
        }
        ModuleField* own = s->NameField();
        s->m_Fields.clear();
        if (own) s->m_Fields.push_back(own);
        s->DropNameField();
        s->m_LayoutDirty = 1;
    }

private:
    LiveRef<SModule> m_SModule;
    std::vector<LiveRef<Module>> m_Inner;
    std::string m_InstanceName;
};

// ---- the object ----

SModule::SModule() = default;

SModule::~SModule() {
    ForgetIdentity();
    DropNameField();
    // The inner modules own their fields; this list only refers to them.
    m_Fields.clear();
}

ModuleField* SModule::NameField() const {
    if (m_Fields.empty()) return nullptr;
    ModuleField* f = m_Fields.front();
    return f->owner() == this ? f : nullptr;
}

void SModule::DropNameField() {
    if (ModuleField* f = NameField()) {
        m_Fields.erase(m_Fields.begin());
        // Ends here; the enclosing lists are not rebuilt, as the
        // destructor calls this while the enclosing SuperModule may be
        // going too.
        std::unique_ptr<ModuleField> dropped = Disown(f);
    }
    m_NameEntry.reset();
}

void SModule::MakeNameField(const std::string& instanceName) {
    DropNameField();
    m_NameEntry = std::make_unique<OperatorEntry>();
    m_NameEntry->AddField(MakeOperatorField("TYPE", "ED_STRING"));
    m_NameEntry->AddField(MakeOperatorField("NAME", kInstanceNameField));
    m_NameEntry->AddField(MakeOperatorField("DESCRIPTION", "operator name"));
    auto f = std::make_unique<ModuleField>(m_NameEntry.get(), std::string());
    f->SetValue(instanceName);
    InsertFieldAt(0, std::move(f));
}

void SModule::TakeInner(std::unique_ptr<Module> module) {
    Module* m = m_Inner.Append(std::move(module));
    m->m_Parent = this;
    for (ModuleField* f : m->fields()) ListField(f);
    if (ModuleField* nf = NameFieldOf(*m)) nf->m_Flags |= kFieldAlwaysHidden;
}

bool SModule::Encloses(const Module* module) const {
    for (const Module* m = module; m; m = m->m_Parent) {
        if (m == this) return true;
        if (m->m_Parent == m) return false;
    }
    return false;
}

Module* SModule::ChildHolding(const Module* module) const {
    for (const Module* m = module; m; m = m->m_Parent) {
        if (m->m_Parent == this) return const_cast<Module*>(m);
        if (m->m_Parent == m) return nullptr;
    }
    return nullptr;
}

int SModule::UseCount() const {
    // Every field of every inner module is in this list exactly once.
    int n = 0;
    for (const ModuleField* f : m_Fields)
        for (const ModuleField* in : f->dependents())
            if (!Encloses(in->owner())) ++n;
    return n;
}

Module* SModule::MatchName(const std::string& name) {
    for (size_t i = 0; i < m_Inner.Count(); ++i)
        if (Module* r = m_Inner.At(i)->MatchName(name)) return r;
    return nullptr;
}

Module* SModule::FindByName(const std::string& name) {
    if (Module* r = Module::MatchName(name)) return r;
    for (size_t i = 0; i < m_Inner.Count(); ++i)
        if (Module* r = m_Inner.At(i)->FindByName(name)) return r;
    return nullptr;
}

void SModule::CollectNameFields(std::vector<ModuleField*>& list, bool includeOwn) {
    if (includeOwn)
        if (ModuleField* f = NameField()) list.push_back(f);
    for (size_t i = 0; i < m_Inner.Count(); ++i) m_Inner.At(i)->CollectNameFields(list, true);
}

void SModule::MakeUniqueName(morvelin::NameSet& names, char separator) {
    Module::MakeUniqueName(names, separator);
    for (size_t i = 0; i < m_Inner.Count(); ++i)
        m_Inner.At(i)->MakeUniqueName(names, separator ? separator : '~');
}

void SModule::TransformText(std::string& text) const {
    const Module* outer = m_Parent;
    if (outer && outer != this)
        ApplySubstitutions(text, m_Subs, [outer](std::string& r) { outer->TransformText(r); });
    else
        ApplySubstitutions(text, m_Subs);
}

bool SModule::InsertFieldAfter(ModuleField* existing, std::unique_ptr<ModuleField>& added) {
    if (!existing || !added) return false;
    auto it = std::find(m_Fields.begin(), m_Fields.end(), existing);
    if (it == m_Fields.end()) return false;
    if (existing->owner() == this) return Module::InsertFieldAfter(existing, added);
    Module* child = ChildHolding(existing->owner());
    if (!child) return false;
    ModuleField* raw = added.get();
    m_Fields.insert(it + 1, raw);
    if (!child->InsertFieldAfter(existing, added)) {
        m_Fields.erase(std::find(m_Fields.begin(), m_Fields.end(), raw));
        return false;
    }
    return true;
}

std::unique_ptr<ModuleField> SModule::TakeField(ModuleField* field) {
    auto it = std::find(m_Fields.begin(), m_Fields.end(), field);
    if (it == m_Fields.end()) return nullptr;
    if (Owns(field)) return Module::TakeField(field);
    m_Fields.erase(it);
    if (Module* child = ChildHolding(field->owner())) return child->TakeField(field);
    return nullptr;
}

void SModule::CollectModules(std::vector<Module*>& out) {
    out.push_back(this);
    for (size_t i = 0; i < m_Inner.Count(); ++i) m_Inner.At(i)->CollectModules(out);
}

void SModule::RebuildFieldList() {
    ModuleField* own = NameField();
    m_Fields.clear();
    if (own) m_Fields.push_back(own);
    for (size_t i = 0; i < m_Inner.Count(); ++i)
        for (ModuleField* f : m_Inner.At(i)->fields()) m_Fields.push_back(f);
}

void RefreshEnclosingFieldLists(Module& module) {
    for (Module* m = &module; m->m_Parent && m->m_Parent != m;) {
        m = m->m_Parent;
        if (m->IsSuperModule()) static_cast<SModule*>(m)->RebuildFieldList();
    }
}

// ---- model operations ----

void SModule::AddModules(const std::string& name, std::vector<std::unique_ptr<Module>> modules,
                         const char* instanceName, bool keepPlace, bool adjustBoxes) {
    auto step = UndoRecording() ? std::make_unique<SModuleAddModulesStep>(*this) : nullptr;
    SModuleAddModulesStep* stepPtr = step.get();
    RecordUndo(std::move(step));
    ScopedUndoGroup group("");

    m_Name = ToUpperAscii(name);
    std::string inst = instanceName ? instanceName : name;
    std::transform(inst.begin(), inst.end(), inst.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });

    std::vector<Module*> taken;
    int minLeft = INT_MAX, minTop = INT_MAX;
    for (auto& m : modules) {
        if (!m) continue;
        if (m->IsComment() && !m->IsSuperModule()) {
            // Comment lines are dropped; the undo step keeps them.
            if (stepPtr) stepPtr->KeepComment(std::move(m));
            continue;
        }
        if (stepPtr) stepPtr->Remember(*m);
        // A module without a place (a text-only program's) keeps none: it
        // is placed where it is shown, not stacked at 0,0.
        if (m->m_Box.width() != 0) {
            minLeft = std::min<int>(minLeft, m->m_Box.left);
            minTop = std::min<int>(minTop, m->m_Box.top);
            taken.push_back(m.get());
        }
        TakeInner(std::move(m));
    }
    if (!taken.empty() && adjustBoxes) {
        for (Module* m : taken)
            SetBox(m->m_Box.left - minLeft, m->m_Box.top - minTop, kModuleSize, *m);
        if (!keepPlace) SetBox(minLeft, minTop, kModuleSize, *this);
    }
    MakeNameField(inst);
    m_LayoutDirty = 1;
    group.commit();
}

void SModule::BreakApart(std::vector<std::unique_ptr<Module>>& out) {
    RecordUndo(UndoRecording() ? std::make_unique<SModuleBreakApartStep>(*this, InstanceName(*this))
                               : nullptr);
    ScopedUndoGroup group("");
    const Rect16 o = m_Box;
    while (m_Inner.Count()) {
        std::unique_ptr<Module> m = m_Inner.Take(m_Inner.At(0));
        Module* raw = m.get();
        raw->m_Parent = raw;
        raw->m_LayoutDirty = 1;
        if (o.width() != 0)
            SetBox(raw->m_Box.left + o.left, raw->m_Box.top + o.top, kModuleSize, *raw);
        if (ModuleField* nf = NameFieldOf(*raw)) {
            nf->m_Flags &= uint16_t(~kFieldAlwaysHidden);
            RevealField(1, *nf);
        }
        out.push_back(std::move(m));
    }
    // Only the instance-name field is left that this SuperModule owns.
    ModuleField* own = NameField();
    m_Fields.clear();
    if (own) m_Fields.push_back(own);
    DropNameField();
    m_LayoutDirty = 1;
    group.commit();
}

std::unique_ptr<Module> SModule::Clone() const { return CloneSModule(); }

std::unique_ptr<SModule> SModule::CloneSModule() const {
    try {
        return CloneUnchecked();
    } catch (const std::bad_alloc&) {
        messageBox(kSModuleCopyText, kOutOfMemoryCaption);
        return nullptr;
    }
}

std::unique_ptr<SModule> SModule::CloneUnchecked() const {
    auto copy = std::make_unique<SModule>();
    CopyStateTo(*copy);
    copy->m_Subs = m_Subs;
    copy->m_Description = m_Description;
    copy->m_ZoomRatio = m_ZoomRatio;

    std::vector<std::unique_ptr<Module>> inner;
    for (size_t i = 0; i < m_Inner.Count(); ++i) {
        std::unique_ptr<Module> c = m_Inner.At(i)->Clone();
        if (!c) {
            messageBox(kSModuleCopyText, kOutOfMemoryCaption);
            return nullptr;
        }
        inner.push_back(std::move(c));
    }
    const std::string inst = InstanceName(*this);
    copy->AddModules(m_Name, std::move(inner), inst.c_str(), true, false);
    // The copy keeps the name it was given, letter case included.
    copy->m_Name = m_Name;
    if (ModuleField* nf = copy->NameField()) {
        nf->SetValue(inst);
        if (ModuleField* mine = NameField()) {
            nf->m_Serial = mine->m_Serial;
            nf->m_Level = mine->m_Level;
            nf->m_Flags = mine->m_Flags;
        }
    }

    // Internal connections are kept, external ones are not.
    const auto& mine = m_Fields;
    const auto& theirs = copy->m_Fields;
    if (mine.size() == theirs.size()) {
        for (size_t i = 0; i < mine.size(); ++i) {
            ModuleField* s = mine[i]->source();
            if (!s || !Encloses(s->owner())) continue;
            const int pos = FieldIndex(s);
            if (pos < 0 || size_t(pos) >= theirs.size()) continue;
            ModuleField* counterpart = theirs[size_t(pos)];
            if (PathInside(*s, this) != PathInside(*counterpart, copy.get())) continue;
            theirs[i]->LinkSource(counterpart);
        }
    }
    return copy;
}

void SModule::HideInternals(bool clearOutside, bool keepVisible) {
    ScopedUndoGroup group("Hide All Fields");
    m_LayoutDirty = 1;
    const std::vector<ModuleField*> list = m_Fields;
    ModuleField* own = NameField();
    for (ModuleField* f : list) {
        if (f->IsOutput()) {
            bool inside = !(f->m_Flags & kFieldOutsideConnected);
            for (const ModuleField* in : f->dependents())
                if (!Encloses(in->owner())) {
                    inside = false;
                    break;
                }
            // Fan-outs and use counts follow the links themselves, so the
            // outside uses disappear when the outside inputs are cleared.
            if (inside && !keepVisible) Hide(*f);
        } else if (f->IsInput()) {
            ModuleField* src = f->source();
            if (!src) {
                // Unconnected. In a SuperModule read back from a file this
                // is a connector whose outside source stayed behind (the
                // file holds only the SuperModule): it keeps the
                // visibility it was stored with, so that it can be
                // connected where the SuperModule is inserted.
                if (!keepVisible) Hide(*f);
            } else if (Encloses(src->owner())) {
                Hide(*f);
            } else {
                if (IsNullSource(*f) && !(f->m_Flags & kFieldOutsideConnected) && !keepVisible)
                    Hide(*f);
                if (clearOutside) ChangeSource(*f, nullptr, nullptr);
            }
        } else if (f != own) {
            Hide(*f);
        }
    }
    group.commit();
}

// ---- programs and SuperModules ----

namespace {

std::unique_ptr<SModule> BuildFromFileUnchecked(const std::string& path, const NdrDbase& db) {
    SuppressUndo quiet;
    NdrFile program(db);
    if (!ReadProgramFile(path, db, false, program) || program.Empty()) return nullptr;
    ResolveConnections(program, true);
    program.FindHeadTail();
    std::string name = program.Title();
    if (name.empty()) name = std::filesystem::path(path).stem().string();

    std::unique_ptr<Module> head;
    if (program.m_Head) head = program.Take(program.m_Head);
    if (Module* tail = program.FindNextOfType(kTailOperator, true)) program.Take(tail);
    program.m_Head = program.m_Tail = nullptr;
    program.m_NullField = program.m_NullObjField = nullptr;
    if (program.Empty()) return nullptr;

    std::unique_ptr<SModule> result;
    if (program.Count() == 1 && program.First()->IsSuperModule()) {
        std::unique_ptr<Module> only = program.Take(program.First());
        result.reset(static_cast<SModule*>(only.release()));
        result->HideInternals(true, true);
    } else {
        result = std::make_unique<SModule>();
        ModuleList::List all = program.TakeAll();
        std::vector<std::unique_ptr<Module>> modules;
        for (auto& m : all) modules.push_back(std::move(m));
        result->AddModules(name, std::move(modules), nullptr, false);
        result->HideInternals(true, false);
    }
    // Its place in the file it came from means nothing in the program it
    // goes into: unplaced, it is placed as any new module is.
    result->m_Box = Rect16{};
    return result;
}

}  // namespace

std::unique_ptr<SModule> BuildFromFile(const std::string& path, const NdrDbase& db) {
    try {
        return BuildFromFileUnchecked(path, db);
    } catch (const std::bad_alloc&) {
        messageBox(kSModuleBuildText, kOutOfMemoryCaption);
        return nullptr;
    }
}

bool SaveAsProgram(const SModule& smod, const NdrDbase& db, const std::string& path,
                   const std::string& title) {
    NdrFile program(db);
    const std::string name = title.empty() ? std::filesystem::path(path).stem().string() : title;
    SuppressUndo quiet;
    return MakeSuperModuleProgram(smod, name, program) && WriteProgramFile(path, program);
}

bool MakeSuperModuleProgram(const SModule& smod, const std::string& name, NdrFile& program) {
    SuppressUndo quiet;
    if (!program.LoadNew(name)) return false;
    std::unique_ptr<SModule> copy = smod.CloneSModule();
    if (!copy) return false;
    Module* added = copy.get();
    std::unique_ptr<Module> module(copy.release());
    if (!program.AddModule(module, program.m_Head, false)) return false;
    program.MakeNameUnique(*added, 0);
    // The copy lost its outside sources: those inputs are unconnected in
    // the new program, as the file must say for each of them.
    CompleteEmptyInputs(*added, program);
    return true;
}

}  // namespace morvelin
