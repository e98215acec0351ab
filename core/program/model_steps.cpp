// Undo steps of the program model. Steps refer to model objects through
// LiveRef, so a step whose objects died meanwhile does nothing.
#include "core/program/model_steps.h"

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

class ChangeTextStep : public UndoStep {
public:
    ChangeTextStep(ModuleField& f, std::string old)
        : UndoStep("ChangeText"), m_Field(&f), m_Old(std::move(old)) {}
    void Undo() override {
        if (ModuleField* f = m_Field.get()) f->ChangeText(m_Old);
    }

private:
    LiveRef<ModuleField> m_Field;
    std::string m_Old;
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
        ModuleField* src = m_Source.get();
        // A source that died meanwhile cannot be restored; the input is
        // left unconnected with its old text.
        if (m_HadSource && !src) src = nullptr;
        ChangeSource(*f, src, nullptr);
        f->ChangeText(m_Old);
    }

private:
    LiveRef<ModuleField> m_Field;
    std::string m_Old;
    LiveRef<ModuleField> m_Source;
    bool m_HadSource;
};

class ModuleCreationStep : public UndoStep {
public:
    explicit ModuleCreationStep(Module& m) : UndoStep("ModuleCreation"), m_Module(&m) {}
    void Undo() override {
        // Deletes the module when nothing holds it any more (undoing its
        // "AddModule" left it behind); a module that a list or another step
        // still owns is left to its owner.
        if (Module* m = m_Module.get()) DropOrphan(m);
    }
    void ForgetObject(const void* object) override {
        if (m_Module.refersTo(object)) m_Module.reset();
    }

private:
    LiveRef<Module> m_Module;
};

class AddFieldStep : public UndoStep {
public:
    AddFieldStep(Module& m, ModuleField& f) : UndoStep("AddField"), m_Module(&m), m_Field(&f) {}
    void Undo() override {
        Module* m = m_Module.get();
        ModuleField* f = m_Field.get();
        if (!m || !f) return;
        if (m->FieldIndex(f) < 0) return;
        // The added field ends with the step's undoing when the module
        // owned it.
        std::unique_ptr<ModuleField> added = m->TakeField(f);
        m->m_LayoutDirty = 1;
    }
    void ForgetObject(const void* object) override {
        if (m_Field.refersTo(object)) m_Field.reset();
    }

private:
    LiveRef<Module> m_Module;
    LiveRef<ModuleField> m_Field;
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
        m->InsertFieldAt(pos, std::move(m_Field));
        m->m_LayoutDirty = 1;
    }

private:
    LiveRef<Module> m_Module;
    std::unique_ptr<ModuleField> m_Field;
    int m_Pos;
};

class RevealFieldStep : public UndoStep {
public:
    RevealFieldStep(ModuleField& f, uint8_t old)
        : UndoStep("RevealField"), m_Field(&f), m_Old(old) {}
    void Undo() override {
        ModuleField* f = m_Field.get();
        if (!f) return;
        f->m_Level = m_Old;
        if (Module* top = TopModule(f->owner())) top->m_LayoutDirty = 1;
    }

private:
    LiveRef<ModuleField> m_Field;
    uint8_t m_Old;
};

class RepeatIndexStep : public UndoStep {
public:
    RepeatIndexStep(ModuleField& f, int16_t old)
        : UndoStep("RepeatIndex"), m_Field(&f), m_Old(old) {}
    void Undo() override {
        if (ModuleField* f = m_Field.get()) f->m_RepeatIndex = m_Old;
    }

private:
    LiveRef<ModuleField> m_Field;
    int16_t m_Old;
};

class AddModuleStep : public UndoStep {
public:
    AddModuleStep(NdrFile& p, Module& m) : UndoStep("AddModule"), m_Program(&p), m_Module(&m) {}
    void Undo() override {
        NdrFile* p = m_Program.get();
        Module* m = m_Module.get();
        if (!p || !m || !p->Contains(m)) return;
        std::unique_ptr<Module> taken = p->Take(m);
        // Kept while an older step may put it back; otherwise this is where
        // it ends (its "ModuleCreation" step would delete it next).
        if (taken && taken->StepRefs() > 0) KeepOrphan(std::move(taken));
    }

private:
    LiveRef<NdrFile> m_Program;
    LiveRef<Module> m_Module;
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
        p->InsertAt(m_Pos < 0 ? p->Count() : size_t(m_Pos), std::move(m_Module));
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
