// Undo steps of the program model. Steps refer to model objects through
// LiveRef, so a step whose objects died meanwhile does nothing.
#include "core/program/model_steps.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "core/program/module.h"
#include "core/program/module_field.h"
#include "core/program/ndr_file.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

std::unordered_map<Module*, std::unique_ptr<Module>>& Orphans() {
    static auto* orphans = new std::unordered_map<Module*, std::unique_ptr<Module>>();
    return *orphans;
}

// Each step keeps what it needs to make its change again: Undo notes the
// value it replaces, and an object that undoing takes out of the program
// (an added module or field) stays with the step while Redo may put it
// back, so that the steps recorded after it still find the same object.

class ChangeTextStep : public UndoStep {
public:
    ChangeTextStep(ModuleField& f, std::string old)
        : UndoStep("ChangeText"), m_Field(&f), m_Old(std::move(old)) {}
    void Undo() override {
        if (ModuleField* f = m_Field.get()) {
            m_New = f->value();
            f->ChangeText(m_Old);
        }
    }
    void Redo() override {
        if (ModuleField* f = m_Field.get()) f->ChangeText(m_New);
    }

private:
    LiveRef<ModuleField> m_Field;
    std::string m_Old;
    std::string m_New;
};

class ChangeSourceStep : public UndoStep {
public:
    ChangeSourceStep(ModuleField& f, std::string old, ModuleField* src)
        : UndoStep("ChangeSource"),
          m_Field(&f),
          m_Old(std::move(old)),
          m_Source(src),
          m_HadSource(src) {}
    void Undo() override {
        ModuleField* f = m_Field.get();
        if (!f) return;
        m_New = f->value();
        m_NewSource = f->source();
        ModuleField* src = m_Source.get();
        // A source that died meanwhile cannot be restored; the input is
        // left unconnected with its old text.
        if (m_HadSource && !src) src = nullptr;
        ChangeSource(*f, src, nullptr);
        f->ChangeText(m_Old);
    }
    void Redo() override {
        ModuleField* f = m_Field.get();
        if (!f) return;
        // As with Undo: a source that died is not restored.
        f->Relink(m_NewSource.get(), m_New);
    }

private:
    LiveRef<ModuleField> m_Field;
    std::string m_Old;
    LiveRef<ModuleField> m_Source;
    bool m_HadSource;
    std::string m_New;
    LiveRef<ModuleField> m_NewSource;
};

class ModuleCreationStep : public UndoStep {
public:
    explicit ModuleCreationStep(Module& m) : UndoStep("ModuleCreation"), m_Module(&m) {}
    ~ModuleCreationStep() override {
        // A module this step took over ends with it.
        if (m_Owned) m_Owned->SetHeldByStep(false);
    }
    void Undo() override {
        // A module that nothing holds any more (undoing its "AddModule"
        // left it as an orphan) is kept here while Redo may bring it back;
        // a module that a list or another step still owns is left to its
        // owner.
        Module* m = m_Module.get();
        if (!m || !IsOrphan(m)) return;
        m_Owned = ReclaimOrphan(m);
        if (m_Owned) m_Owned->SetHeldByStep(true);
    }
    void Redo() override {
        // Back to where undoing found it: an orphan that the "AddModule"
        // after it puts into the program again.
        if (m_Owned) KeepOrphan(std::move(m_Owned));
    }
    void ForgetObject(const void* object) override {
        if (m_Owned && m_Owned.get() == object) {
            m_Owned->SetHeldByStep(false);
            (void)m_Owned.release();
        }
        if (m_Module.refersTo(object)) m_Module.reset();
    }

private:
    LiveRef<Module> m_Module;
    std::unique_ptr<Module> m_Owned;
};

class AddFieldStep : public UndoStep {
public:
    AddFieldStep(Module& m, ModuleField& f) : UndoStep("AddField"), m_Module(&m), m_Field(&f) {}
    void Undo() override {
        Module* m = m_Module.get();
        ModuleField* f = m_Field.get();
        if (!m || !f) return;
        const int pos = m->FieldIndex(f);
        if (pos < 0) return;
        // Held by the step while undone when the module owned it; a field
        // owned elsewhere is only listed again by Redo.
        m_Owned = m->TakeField(f);
        m_Pos = pos;
        m->m_LayoutDirty = 1;
    }
    void Redo() override {
        Module* m = m_Module.get();
        if (!m || m_Pos < 0) return;
        const size_t pos = std::min(size_t(m_Pos), m->FieldCount());
        if (m_Owned) {
            m->InsertFieldAt(pos, std::move(m_Owned));
        } else if (ModuleField* f = m_Field.get(); f && m->FieldIndex(f) < 0) {
            m->ListField(f, pos);
        } else {
            return;
        }
        m_Pos = -1;
        m->m_LayoutDirty = 1;
    }
    void ForgetObject(const void* object) override {
        if (m_Owned && m_Owned.get() == object) (void)m_Owned.release();
        if (m_Field.refersTo(object)) m_Field.reset();
    }

private:
    LiveRef<Module> m_Module;
    LiveRef<ModuleField> m_Field;
    std::unique_ptr<ModuleField> m_Owned;  // taken out by Undo
    int m_Pos = -1;                        // where Undo took it from
};

class DeleteFieldStep : public UndoStep, public Trackable {
public:
    // Without a field the step waits for Adopt (ClaimDeleteField).
    DeleteFieldStep(Module& m, std::unique_ptr<ModuleField> f, int pos)
        : UndoStep("DeleteField"), m_Module(&m), m_Field(std::move(f)), m_Pos(pos) {}
    ~DeleteFieldStep() override { ForgetIdentity(); }
    void Adopt(std::unique_ptr<ModuleField> f) { m_Field = std::move(f); }
    void Undo() override {
        Module* m = m_Module.get();
        if (!m || !m_Field) return;
        size_t pos = m_Pos < 0 ? m->FieldCount() : size_t(m_Pos);
        if (pos > m->FieldCount()) pos = m->FieldCount();
        m_Back = m_Field.get();
        m->InsertFieldAt(pos, std::move(m_Field));
        m->m_LayoutDirty = 1;
    }
    void Redo() override {
        Module* m = m_Module.get();
        ModuleField* f = m_Back.get();
        if (!m || !f || m_Field || f->owner() != m) return;
        m_Field = m->TakeField(f);
        if (!m_Field) return;
        m->m_LayoutDirty = 1;
    }

private:
    LiveRef<Module> m_Module;
    std::unique_ptr<ModuleField> m_Field;
    LiveRef<ModuleField> m_Back;  // the field Undo put back
    int m_Pos;
};

class RevealFieldStep : public UndoStep {
public:
    RevealFieldStep(ModuleField& f, uint8_t old)
        : UndoStep("RevealField"), m_Field(&f), m_Old(old) {}
    void Undo() override {
        ModuleField* f = m_Field.get();
        if (!f) return;
        m_New = f->m_Level;
        Set(*f, m_Old);
    }
    void Redo() override {
        if (ModuleField* f = m_Field.get()) Set(*f, m_New);
    }

private:
    static void Set(ModuleField& f, uint8_t level) {
        f.m_Level = level;
        if (Module* top = TopModule(f.owner())) top->m_LayoutDirty = 1;
    }
    LiveRef<ModuleField> m_Field;
    uint8_t m_Old;
    uint8_t m_New = 0;
};

class RepeatIndexStep : public UndoStep {
public:
    RepeatIndexStep(ModuleField& f, int16_t old)
        : UndoStep("RepeatIndex"), m_Field(&f), m_Old(old) {}
    void Undo() override {
        if (ModuleField* f = m_Field.get()) {
            m_New = f->m_RepeatIndex;
            f->m_RepeatIndex = m_Old;
        }
    }
    void Redo() override {
        if (ModuleField* f = m_Field.get()) f->m_RepeatIndex = m_New;
    }

private:
    LiveRef<ModuleField> m_Field;
    int16_t m_Old;
    int16_t m_New = 0;
};

class AddModuleStep : public UndoStep {
public:
    AddModuleStep(NdrFile& p, Module& m) : UndoStep("AddModule"), m_Program(&p), m_Module(&m) {}
    ~AddModuleStep() override {
        if (m_Owned) m_Owned->SetHeldByStep(false);
    }
    void Undo() override {
        NdrFile* p = m_Program.get();
        Module* m = m_Module.get();
        if (!p || !m || !p->Contains(m)) return;
        m_Pos = p->IndexOf(m);
        std::unique_ptr<Module> taken = p->Take(m);
        if (!taken) return;
        if (taken->StepRefs() > 0) {
            // Kept while an older step may put it back.
            KeepOrphan(std::move(taken));
        } else {
            // Kept here while Redo may add it again.
            m_Owned = std::move(taken);
            m_Owned->SetHeldByStep(true);
        }
    }
    void Redo() override {
        NdrFile* p = m_Program.get();
        Module* m = m_Module.get();
        if (!p || !m || m_Pos < 0 || p->Contains(m)) return;
        std::unique_ptr<Module> back = std::move(m_Owned);
        if (!back) back = ReclaimOrphan(m);
        if (!back) return;  // owned by another step: left where it is
        back->SetHeldByStep(false);
        p->InsertAt(std::min(size_t(m_Pos), p->Count()), std::move(back));
        m_Pos = -1;
    }
    void ForgetObject(const void* object) override {
        if (m_Owned && m_Owned.get() == object) {
            m_Owned->SetHeldByStep(false);
            (void)m_Owned.release();
        }
    }

private:
    LiveRef<NdrFile> m_Program;
    LiveRef<Module> m_Module;
    std::unique_ptr<Module> m_Owned;  // taken out by Undo
    int m_Pos = -1;                   // where Undo took it from
};

// "DeleteModule" and "RemoveModule" with the module owned by the step.
class DeleteModuleStep : public UndoStep, public Trackable {
public:
    // Without a module the step waits for Adopt (ClaimDeleteModule).
    DeleteModuleStep(const char* name, NdrFile& p, std::unique_ptr<Module> m, int pos)
        : UndoStep(name), m_Program(&p), m_Pos(pos) {
        Adopt(std::move(m));
    }
    ~DeleteModuleStep() override { ForgetIdentity(); }
    void Adopt(std::unique_ptr<Module> m) {
        m_Module = std::move(m);
        if (m_Module) m_Module->SetHeldByStep(true);
    }
    void Undo() override {
        NdrFile* p = m_Program.get();
        if (!p || !m_Module) return;
        m_Module->SetHeldByStep(false);
        m_Back = m_Module.get();
        p->InsertAt(m_Pos < 0 ? p->Count() : size_t(m_Pos), std::move(m_Module));
    }
    void Redo() override {
        NdrFile* p = m_Program.get();
        Module* m = m_Back.get();
        if (!p || !m || m_Module || !p->Contains(m)) return;
        Adopt(p->Take(m));
    }
    void ForgetObject(const void* object) override {
        if (m_Module && m_Module.get() == object) {
            // Somebody else destroys it: hand it over without deleting.
            m_Module->SetHeldByStep(false);
            (void)m_Module.release();
        }
    }

private:
    LiveRef<NdrFile> m_Program;
    std::unique_ptr<Module> m_Module;
    LiveRef<Module> m_Back;  // the module Undo put back
    int m_Pos;
};

// "RemoveModule" when the caller kept the module to put it elsewhere.
class RemoveModuleRefStep : public UndoStep {
public:
    RemoveModuleRefStep(NdrFile& p, Module& m, int pos)
        : UndoStep("RemoveModule"), m_Program(&p), m_Module(&m), m_Pos(pos) {
        m.AddStepRef();
    }
    ~RemoveModuleRefStep() override {
        if (Module* m = m_Module.get()) {
            m->ReleaseStepRef();
            if (m->StepRefs() == 0 && IsOrphan(m)) DropOrphan(m);
        }
    }
    void Undo() override {
        NdrFile* p = m_Program.get();
        Module* m = m_Module.get();
        if (!p || !m) return;
        std::unique_ptr<Module> back = ReclaimOrphan(m);
        if (!back && m->container()) back = m->container()->Take(m);
        if (!back) return;  // owned by another step: left where it is
        p->InsertAt(m_Pos < 0 ? p->Count() : size_t(m_Pos), std::move(back));
    }
    void Redo() override {
        // Taken out again and left for the step that put it elsewhere
        // (its "AddModule" comes next and reclaims it).
        NdrFile* p = m_Program.get();
        Module* m = m_Module.get();
        if (!p || !m || !p->Contains(m)) return;
        KeepOrphan(p->Take(m));
    }

private:
    LiveRef<NdrFile> m_Program;
    LiveRef<Module> m_Module;
    int m_Pos;
};

// Recording never fails loudly: a step that cannot be allocated is simply
// not recorded (the change itself is made all the same).
template <class F>
void Quietly(F&& record) {
    try {
        record();
    } catch (const std::bad_alloc&) {}
}

}  // namespace

void RecordChangeText(ModuleField& field, const std::string& oldValue) {
    if (UndoRecording())
        Quietly([&] { RecordUndo(std::make_unique<ChangeTextStep>(field, oldValue)); });
}
void RecordChangeSource(ModuleField& field, const std::string& oldValue, ModuleField* oldSource) {
    if (UndoRecording())
        Quietly(
            [&] { RecordUndo(std::make_unique<ChangeSourceStep>(field, oldValue, oldSource)); });
}
void RecordModuleCreation(Module& module) {
    if (UndoRecording()) Quietly([&] { RecordUndo(std::make_unique<ModuleCreationStep>(module)); });
}
void RecordAddField(Module& module, ModuleField& field) {
    if (UndoRecording())
        Quietly([&] { RecordUndo(std::make_unique<AddFieldStep>(module, field)); });
}
void RecordRevealField(ModuleField& field, uint8_t oldLevel) {
    if (UndoRecording())
        Quietly([&] { RecordUndo(std::make_unique<RevealFieldStep>(field, oldLevel)); });
}
void RecordRepeatIndex(ModuleField& field, int16_t oldIndex) {
    if (UndoRecording())
        Quietly([&] { RecordUndo(std::make_unique<RepeatIndexStep>(field, oldIndex)); });
}
void RecordAddModule(NdrFile& program, Module& module) {
    if (UndoRecording())
        Quietly([&] { RecordUndo(std::make_unique<AddModuleStep>(program, module)); });
}
void RecordDeleteModule(NdrFile& program, std::unique_ptr<Module> module, int position,
                        const char* name) {
    if (UndoRecording() && module)
        Quietly([&] {
            RecordUndo(
                std::make_unique<DeleteModuleStep>(name, program, std::move(module), position));
        });
}
void RecordRemoveModuleRef(NdrFile& program, Module& module, int position) {
    if (UndoRecording())
        Quietly(
            [&] { RecordUndo(std::make_unique<RemoveModuleRefStep>(program, module, position)); });
}

StepClaim ClaimDeleteModule(NdrFile& program, int position, const char* name) {
    StepClaim claim;
    if (UndoRecording())
        Quietly([&] {
            auto step = std::make_unique<DeleteModuleStep>(name, program, nullptr, position);
            claim = StepClaim(step.get());
            RecordUndo(std::move(step));
        });
    return claim;
}

void HandOver(const StepClaim& claim, std::unique_ptr<Module> module) {
    // The claim only ever names a DeleteModuleStep; when that is gone the
    // module ends here.
    if (Trackable* t = claim.step()) static_cast<DeleteModuleStep*>(t)->Adopt(std::move(module));
}

StepClaim ClaimDeleteField(Module& module, int position) {
    StepClaim claim;
    if (UndoRecording())
        Quietly([&] {
            auto step = std::make_unique<DeleteFieldStep>(module, nullptr, position);
            claim = StepClaim(step.get());
            RecordUndo(std::move(step));
        });
    return claim;
}

void HandOver(const StepClaim& claim, std::unique_ptr<ModuleField> field) {
    if (Trackable* t = claim.step()) static_cast<DeleteFieldStep*>(t)->Adopt(std::move(field));
}

void KeepOrphan(std::unique_ptr<Module> module) {
    if (!module) return;
    Module* key = module.get();
    key->SetHeldByStep(true);
    Orphans()[key] = std::move(module);
}

std::unique_ptr<Module> ReclaimOrphan(Module* module) {
    auto& o = Orphans();
    auto it = o.find(module);
    if (it == o.end()) return nullptr;
    std::unique_ptr<Module> m = std::move(it->second);
    o.erase(it);
    m->SetHeldByStep(false);
    return m;
}

bool IsOrphan(const Module* module) { return Orphans().count(const_cast<Module*>(module)) != 0; }

void DropOrphan(Module* module) {
    std::unique_ptr<Module> m = ReclaimOrphan(module);
    m.reset();
}

}  // namespace morvelin
