// NdrFile: the program with its head and tail, adding and deleting
// modules and resolving references.
#include "core/program/ndr_file.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/dbase/ndr_dbase.h"
#include "core/program/clamp16.h"
#include "core/program/field_attributes.h"
#include "core/program/model_steps.h"
#include "core/program/module_box.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {
uint64_t g_ModelGeneration = 0;
// Never destroyed: fields that outlive the statics take themselves off.
std::vector<ModuleField*>& EmptyInputs() {
    static auto* inputs = new std::vector<ModuleField*>();
    return *inputs;
}

bool WaitsForCompletion(const ModuleField& f) {
    return !f.source() && f.value().empty() && f.IsInput();
}

void Unnote(ModuleField& f) {
    const int32_t slot = f.m_EmptyInputSlot;
    if (slot < 0 || size_t(slot) >= EmptyInputs().size() || EmptyInputs()[size_t(slot)] != &f)
        return;
    ModuleField* moved = EmptyInputs().back();
    EmptyInputs()[size_t(slot)] = moved;
    moved->m_EmptyInputSlot = slot;
    EmptyInputs().pop_back();
    f.m_EmptyInputSlot = -1;
}
}  // namespace

uint64_t ModelGeneration() { return g_ModelGeneration; }
void TouchModel() { ++g_ModelGeneration; }

void NoteInputState(const ModuleField& field) {
    // The notes change no field's meaning: they are bookkeeping kept
    // beside the model.
    ModuleField& f = const_cast<ModuleField&>(field);
    if (!WaitsForCompletion(f)) {
        Unnote(f);
    } else if (f.m_EmptyInputSlot < 0) {
        f.m_EmptyInputSlot = int32_t(EmptyInputs().size());
        EmptyInputs().push_back(&f);
    }
}

void NoteModuleInputs(const Module& module) {
    for (const ModuleField* f : module.fields()) NoteInputState(*f);
}

void ForgetInputState(ModuleField& field) { Unnote(field); }

size_t NotedInputCount() { return EmptyInputs().size(); }

bool IsHeadModule(const Module& module) {
    // A plain module's type name is its operator's, read in place.
    if (!module.IsSuperModule()) {
        if (!module.m_Operator) return false;
        const std::string& t = module.m_Operator->Name();
        return t.size() >= 4 && EqualsIgnoreCase(std::string_view(t).substr(0, 4), "HEAD");
    }
    const std::string t = module.TypeName();
    return t.size() >= 4 && EqualsIgnoreCase(std::string_view(t).substr(0, 4), "HEAD");
}

namespace {
uint16_t g_DefaultViewMode = 0;
}

void SetDefaultViewMode(uint16_t mode) { g_DefaultViewMode = mode; }
uint16_t DefaultViewMode() { return g_DefaultViewMode; }

NdrFile::NdrFile(const NdrDbase& db) : m_Dbase(&db) {
    m_IoPositions.fill(-1);
    m_ViewMode = ViewMode(uint16_t(ReadIntSetting(kViewsSection, kViewModeKey, g_DefaultViewMode)));
}

bool SwitchToNodrelMode(NdrFile* program) {
    WriteIntSetting(kViewsSection, kViewModeKey, 0);
    if (!program || program->GetViewMode() == ViewMode::kNodrel) return false;
    program->SetViewMode(ViewMode::kNodrel);
    return true;
}

NdrFile::~NdrFile() {
    ForgetIdentity();
    DeleteAll();
}

void NdrFile::ResetViewDefaults() {
    m_ZoomRatio = -1.0f;
    m_ShowFlags = 0xFFFF;
    m_IoPositions.fill(-1);
}

void NdrFile::Taken(Module& module) {
    if (&module == m_Head) m_Head = nullptr;
    if (&module == m_Tail) m_Tail = nullptr;
    if (m_NullField && m_NullField->owner() == &module) m_NullField = nullptr;
    if (m_NullObjField && m_NullObjField->owner() == &module) m_NullObjField = nullptr;
}

// ---------------------------------------------------------------- head and tail

bool NdrFile::LoadNew(const std::string& title) {
    SuppressUndo quiet;
    std::unique_ptr<Module> head = NewModule(m_Dbase->HeadOperatorName(), "adc", *m_Dbase);
    if (!head) {
        messageBox("NdrFile::LoadNew", kOutOfMemoryCaption, BoxIcon::Warning);
        return false;
    }
    Module* h = InsertAt(0, std::move(head));
    if (std::unique_ptr<Module> tail = NewModule(kTailOperator, "tail", *m_Dbase))
        Append(std::move(tail));
    FindHeadTail();
    DisconnectFrom(h, false);
    SetFieldByName(kTitleField, title, AttributeCode::NAME, *h);
    SetFieldByName(kTagField, title, AttributeCode::NAME, *h);
    m_ZoomRatio = 1.0f;
    return true;
}

void NdrFile::Clear() { DeleteAll(); }

void NdrFile::FindHeadTail() {
    m_Head = nullptr;
    m_NullField = m_NullObjField = nullptr;
    for (const auto& m : modules())
        if (IsHeadModule(*m)) {
            m_Head = m;
            break;
        }
    if (m_Head) {
        m_NullField = FindFieldByAttribute(kNullField, AttributeCode::NAME, *m_Head);
        m_NullObjField = FindFieldByAttribute(kNullObjectField, AttributeCode::NAME, *m_Head);
    }
    m_Tail = FindNextOfType(kTailOperator, true);
}

Module* NdrFile::FindNextOfType(const std::string& typeName, bool restart) {
    if (restart) {
        m_SearchPos = 0;
        m_SearchCount = 0;
    }
    for (; m_SearchPos < Count(); ++m_SearchPos) {
        Module* m = At(m_SearchPos);
        // A plain module's type name is its operator's, read in place.
        const bool match = m->IsSuperModule() ? EqualsIgnoreCase(m->TypeName(), typeName)
                           : m->m_Operator    ? EqualsIgnoreCase(m->m_Operator->Name(), typeName)
                                              : typeName.empty();
        if (match) {
            ++m_SearchPos;
            ++m_SearchCount;
            return m;
        }
    }
    return nullptr;
}

std::string NdrFile::Title() const {
    return m_Head ? FieldValueByName(kTitleField, AttributeCode::NAME, *m_Head) : std::string();
}
void NdrFile::SetTitle(const std::string& text) {
    if (m_Head) SetFieldByName(kTitleField, text, AttributeCode::NAME, *m_Head);
}
std::string NdrFile::Author() const { return m_Tail ? InstanceName(*m_Tail) : std::string(); }
void NdrFile::SetAuthor(const std::string& text) {
    if (m_Tail) SetFieldByName(kInstanceNameField, text, AttributeCode::NAME, *m_Tail);
}

// ---------------------------------------------------------------- names

void NdrFile::RefreshNameIndex() {
    if (m_IndexGen == ModelGeneration()) return;
    m_Names.Clear(Count());
    m_TakenRuns.clear();
    m_FirstHolder.assign(Count(), false);
    // First every name with its hash, in one walk over the modules; then
    // into the table, each name's place asked for some names ahead.
    struct Named {
        const ModuleField* field;
        uint32_t hash;
        uint32_t position;
        bool sole;  // the only name of a plain module
    };
    std::vector<Named> named;
    named.reserve(Count());
    std::vector<ModuleField*> names;
    const std::vector<ModuleSlot>& all = modules();
    for (size_t i = 0; i < all.size(); ++i) {
        PrefetchAhead(all, i);
        names.clear();
        Module* m = all[i];
        m->CollectNameFields(names, true);
        const bool sole = names.size() == 1 && !m->IsSuperModule();
        for (const ModuleField* f : names)
            named.push_back(Named{f, NameTable::HashOf(f->value()), uint32_t(i), sole});
    }
    constexpr size_t kAhead = 16;
    for (size_t k = 0; k < named.size(); ++k) {
        if (k + kAhead < named.size()) m_Names.PrefetchPlace(named[k + kAhead].hash);
        const Named& n = named[k];
        const bool first = m_Names.Add(n.field->value(), n.hash, n.field, int(n.position));
        if (n.sole) m_FirstHolder[n.position] = first;
    }
    m_IndexGen = ModelGeneration();
}

int NdrFile::FirstModuleNamed(std::string_view name) const { return m_Names.FirstPosition(name); }

std::vector<ModuleField*> NdrFile::NameFields() {
    std::vector<ModuleField*> out;
    for (const auto& m : modules()) m->CollectNameFields(out, true);
    return out;
}

Module* NdrFile::FindModule(const std::string& name) {
    RefreshNameIndex();
    const int pos = FirstModuleNamed(name);
    if (pos >= 0)
        if (Module* m = At(size_t(pos))->FindByName(name)) return m;
    // The index is built from CollectNameFields; a module whose FindByName
    // answers other names is still found by the plain walk.
    for (const auto& m : modules())
        if (Module* found = m->FindByName(name)) return found;
    return nullptr;
}

bool NdrFile::InstanceNameIsFree(const ModuleField& field, const std::string& text) {
    if (!EqualsIgnoreCase(FieldAttribute(field, AttributeCode::NAME), kInstanceNameField))
        return true;
    for (const ModuleField* f : NameFields())
        if (f != &field && EqualsIgnoreCase(f->value(), text)) return false;
    return true;
}

// The program's names as a NameSet, kept current through the renames that
// MakeUniqueName makes.
class NdrFile::NameIndex : public NameSet {
public:
    explicit NameIndex(NdrFile& p) : m_Program(p) { p.RefreshNameIndex(); }
    bool Taken(const std::string& name, const ModuleField* self) const override {
        return m_Program.m_Names.HeldByOther(name, self);
    }
    void Renamed(const ModuleField& field, const std::string& oldName,
                 uint64_t generation) override {
        NdrFile& p = m_Program;
        if (p.m_IndexGen != generation) {
            p.m_IndexGen = UINT64_MAX;  // something else changed too: rebuild
            p.RefreshNameIndex();
            return;
        }
        NameTable& names = p.m_Names;
        p.m_FirstHolder.clear();
        if (names.RemoveField(oldName, &field)) {
            // A name became free: known runs of taken names may no longer
            // hold.
            p.m_TakenRuns.clear();
        } else {
            // The first module answering the old name may have changed.
            int first = INT32_MAX;
            names.ForEachField(oldName, [&](const ModuleField* f) {
                const Module* top = TopModule(f->owner());
                const int pos = top ? p.IndexOf(top) : -1;
                if (pos >= 0) first = std::min(first, pos);
            });
            if (first != INT32_MAX) names.SetFirstPosition(oldName, first);
        }
        const Module* top = TopModule(field.owner());
        const int pos = top ? p.IndexOf(top) : -1;
        names.Add(field.value(), &field, pos);
        if (pos >= 0) {
            const int first = names.FirstPosition(field.value());
            if (first < 0 || first > pos) names.SetFirstPosition(field.value(), pos);
        }
        p.m_IndexGen = ModelGeneration();
    }

    uint64_t FirstFree(const std::string& prefix, uint64_t n, const ModuleField* self) override {
        auto& runs = m_Program.m_TakenRuns;
        const std::string key = FoldCase(prefix);
        uint64_t m = n;
        auto it = runs.find(key);
        if (it != runs.end() && it->second.first <= m && m < it->second.second) {
            // Every number of the run is taken by some field; only the
            // number `self` holds itself may be free for `self`.
            const uint64_t end = it->second.second;
            uint64_t own = 0;
            if (OwnNumber(key, self, own) && own >= m && own < end &&
                !Taken(prefix + std::to_string(own), self))
                return own;
            m = end;
        }
        while (Taken(prefix + std::to_string(m), self)) ++m;
        // [n, m) are all taken: remember the run, joined to a known one.
        it = runs.find(key);
        if (it != runs.end() && it->second.first <= n && n <= it->second.second)
            it->second.second = std::max(it->second.second, m);
        else if (m > n)
            runs[key] = {n, m};
        return m;
    }

private:
    // The number after `prefix` in self's own name, when it is one.
    static bool OwnNumber(const std::string& foldedPrefix, const ModuleField* self, uint64_t& out) {
        if (!self) return false;
        const std::string v = FoldCase(self->value());
        if (v.size() <= foldedPrefix.size() || v.compare(0, foldedPrefix.size(), foldedPrefix) != 0)
            return false;
        const std::string digits = v.substr(foldedPrefix.size());
        if (digits.size() > 18 || (digits[0] == '0')) return false;
        for (char c : digits)
            if (c < '0' || c > '9') return false;
        out = std::stoull(digits);
        return true;
    }

    NdrFile& m_Program;
};

void NdrFile::MakeNameUnique(Module& module, char separator) {
    NameIndex names(*this);
    module.MakeUniqueName(names, separator);
}

// ---------------------------------------------------------------- adding and deleting

void NdrFile::AddModules(std::vector<std::unique_ptr<Module>>& modules, Module* after, bool place) {
    ScopedUndoGroup group("NdrFile::AddModules");
    Module* prev = after;
    std::vector<std::unique_ptr<Module>> left;
    for (auto& m : modules) {
        Module* raw = m.get();
        if (AddModule(m, prev, place))
            prev = raw;
        else if (m)
            left.push_back(std::move(m));
    }
    modules = std::move(left);
    group.commit();
}

bool NdrFile::AddModule(std::unique_ptr<Module>& module, Module* after, bool place) {
    if (!module || !Contains(after)) return false;
    Rect16 ref = after->m_Box;
    if (module->m_Box.width() > 0) {
        ref = module->m_Box;
    } else if (after == m_Head) {
        for (const ModuleField* f : after->fields())
            if (f->Type() == FieldType::SIGNAL && f->m_ConnRect.width() > 0) {
                ref = f->m_ConnRect;
                const int w = ref.width();
                ref.left = Clamp16(long(ref.left) + w);
                ref.right = Clamp16(long(ref.right) + w);
                break;
            }
    }
    Module& m = *module;
    if (place) {
        const int w = ref.width();
        SetBox(ref.left + w / 2, ref.top + w / 2, -1, m);
    }
    m.m_LayoutDirty = 1;
    if (!InsertAfter(after, std::move(module))) return false;
    RecordAddModule(*this, m);
    return true;
}

void NdrFile::DeleteModule(Module* module) {
    if (!module || module == m_Head || module == m_Tail || !Contains(module)) return;
    const std::vector<ModuleField*> fields = module->fields();
    for (ModuleField* f : fields)
        if (f->IsInput() && f->source()) SetSource(*f, nullptr, true, *this);
    const int pos = IndexOf(module);
    // "DeleteModule" stands between the module's own disconnections and
    // those of the inputs it fed, so undoing reconnects those inputs, puts
    // the module back, then reconnects its own inputs. The module stays
    // with us until the inputs it fed are disconnected; then its step
    // takes it over (with nothing recording, it dies here).
    const StepClaim claim = ClaimDeleteModule(*this, pos);
    std::unique_ptr<Module> taken = Take(module);
    DisconnectFrom(taken.get(), true);
    HandOver(claim, std::move(taken));
}

void NdrFile::DeleteModules(const std::vector<Module*>& list) {
    ScopedUndoGroup group("Delete Modules");
    for (Module* m : list) DeleteModule(m);
    group.commit();
}

void NdrFile::RemoveModules(const std::vector<Module*>& list) {
    ScopedUndoGroup group("Remove Modules");
    for (Module* m : list) {
        if (!m || m == m_Head || m == m_Tail || !Contains(m)) continue;
        const int pos = IndexOf(m);
        RecordDeleteModule(*this, Take(m), pos, "RemoveModule");
    }
    group.commit();
}

std::vector<std::unique_ptr<Module>> NdrFile::TakeModules(const std::vector<Module*>& list) {
    std::vector<std::unique_ptr<Module>> out;
    ScopedUndoGroup group("Remove Modules");
    for (Module* m : list) {
        if (!m || m == m_Head || m == m_Tail || !Contains(m)) continue;
        const int pos = IndexOf(m);
        out.push_back(Take(m));
        RecordRemoveModuleRef(*this, *out.back(), pos);
    }
    group.commit();
    return out;
}

void NdrFile::DisconnectFrom(Module* module, bool force) {
    // 1. Complete every input that is unconnected and empty: the noted
    //    ones, or after the null fields changed, all of them.
    if (m_CompletedNull != m_NullField || m_CompletedNullObj != m_NullObjField) {
        // Gathered first, then completed: completing an input changes no
        // field list, so the lists are walked in place, and the field's own
        // members are tested before its type (which lives in the database).
        std::vector<ModuleField*> empty;
        for (const ModuleSlot& m : modules()) {
            if (m->IsComment()) continue;
            for (ModuleField* f : m->fields())
                if (WaitsForCompletion(*f)) empty.push_back(f);
        }
        for (ModuleField* f : empty) SetSource(*f, nullptr, true, *this);
        m_CompletedNull = m_NullField;
        m_CompletedNullObj = m_NullObjField;
    } else if (!EmptyInputs().empty()) {
        // A noted input of this program is completed as the walk above would
        // (listed in a top-level module that is no comment); one in no
        // program is dropped (putting it in a program notes it again); one
        // of another program waits for that program.
        std::vector<ModuleField*> empty;
        std::vector<ModuleField*> dropped;
        for (ModuleField* f : EmptyInputs()) {
            Module* top = f->owner() ? TopModule(f->owner()) : nullptr;
            if (!top || !top->container()) {
                dropped.push_back(f);
                continue;
            }
            if (!Contains(top) || top->IsComment()) continue;
            const std::vector<ModuleField*>& listed = top->fields();
            if (!WaitsForCompletion(*f))
                dropped.push_back(f);
            else if (std::find(listed.begin(), listed.end(), f) != listed.end())
                empty.push_back(f);
        }
        for (ModuleField* f : dropped) Unnote(*f);
        for (ModuleField* f : empty) SetSource(*f, nullptr, true, *this);
    }
    if (!module) return;

    // 2. Disconnect the inputs of this program fed by the module (or by a
    //    module nested in it), unless they are fed by a head null output.
    std::vector<Module*> nested;
    module->CollectModules(nested);
    std::unordered_set<const Module*> inside(nested.begin(), nested.end());
    std::vector<ModuleField*> targets;
    if (force) {
        // Through the dependents of the module's fields: no walk over the
        // whole program. Fields taken out of the lists count too.
        for (Module* x : nested) {
            auto collect = [&](ModuleField* src) {
                if (src->owner() != x) return;
                for (ModuleField* d : src->dependents()) {
                    const Module* top = TopModule(d->owner());
                    if (top && Contains(top) && !top->IsComment()) targets.push_back(d);
                }
            };
            for (ModuleField* src : x->fields()) collect(src);
            for (ModuleField* src : x->detachedFields()) collect(src);
        }
    } else {
        std::unordered_set<const ModuleField*> listed(module->fields().begin(),
                                                      module->fields().end());
        for (size_t i = 0; i < Count(); ++i) {
            Module* m = At(i);
            if (m->IsComment()) continue;
            for (ModuleField* f : m->fields()) {
                const ModuleField* src = f->IsInput() ? f->source() : nullptr;
                if (src && inside.count(src->owner()) && !listed.count(src)) targets.push_back(f);
            }
        }
    }
    for (ModuleField* f : targets) {
        const ModuleField* src = f->source();
        if (!src || !inside.count(src->owner()) || IsNullSource(*f)) continue;
        SetSource(*f, nullptr, true, *this);
    }
}

namespace {
// How many modules before a reference LinkTextConnections looks at first.
constexpr size_t kNearby = 4;
}  // namespace

int NdrFile::LinkTextConnections(bool report) {
    SuppressUndo quiet;
    // Name -> first top-level position answering it; the names do not
    // change while references are resolved.
    // Connecting changes no name and no field list: the index and the
    // lists are read in place.
    RefreshNameIndex();
    int count = 0;
    for (size_t i = 0; i < Count(); ++i) {
        Module* m = At(i);
        for (ModuleField* f : m->fields()) {
            if (!f->IsInput() || IsNumericLooking(f->value())) continue;
            const std::string value = f->value();
            const size_t dash = value.rfind('-');
            if (dash != std::string::npos) {
                const std::string name = value.substr(0, dash);
                const std::string tag = value.substr(dash + 1);
                Module* src = m->FindByName(name);
                // Most references name one of the few modules just before:
                // one that is the first to hold its name is the source,
                // with no look-up in the whole index.
                if (!src && m_FirstHolder.size() == Count())
                    for (size_t j = i; j > 0 && j + kNearby > i && !src; --j)
                        if (m_FirstHolder[j - 1]) src = At(j - 1)->MatchName(name);
                if (!src) {
                    const int first = FirstModuleNamed(name);
                    if (first >= 0 && size_t(first) < Count())
                        src = At(size_t(first))->FindByName(name);
                    if (!src && first < 0) {
                        // not named anywhere
                    } else if (!src) {
                        for (size_t j = 0; j < Count() && !src; ++j) src = At(j)->FindByName(name);
                    }
                }
                if (ModuleField* out =
                        src ? FindFieldByAttribute(tag, AttributeCode::CONNECT_TAG, *src) : nullptr)
                    SetSource(*f, out, true, *this);
            }
            if (report && !(f->source() && f->source()->owner())) {
                messageBox(kCannotFindSignalText + value, kLoadingNodrelCaption,
                           BoxIcon::Information);
                f->m_Flags |= kFieldUnresolved;
                m_ViewMode = ViewMode::kNodrel;
                ++count;
            }
        }
    }
    return count;
}

}  // namespace morvelin
