// NdrFile: the program with its head and tail, adding and deleting
// modules, resolving references and converting the head.
#include "core/program/ndr_file.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/dbase/ndr_dbase.h"
#include "core/layout/module_layout.h"
#include "core/program/clamp16.h"
#include "core/program/field_attributes.h"
#include "core/program/model_steps.h"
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

Rect16 NdrFile::ContentExtent(uint16_t showFlags) {
    // The head and tail are not part of the drawing's extent.
    return ExtentWithout(showFlags, m_Head, m_Tail);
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
        if (EqualsIgnoreCase(m->TypeName(), typeName)) {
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
    m_FirstByName.clear();
    m_FieldsByName.clear();
    m_TakenRuns.clear();
    std::vector<ModuleField*> names;
    for (size_t i = 0; i < Count(); ++i) {
        names.clear();
        At(i)->CollectNameFields(names, true);
        for (const ModuleField* f : names) {
            std::string key = FoldCase(f->value());
            m_FirstByName.emplace(key, int(i));
            m_FieldsByName[std::move(key)].push_back(f);
        }
    }
    m_IndexGen = ModelGeneration();
}

int NdrFile::FirstModuleNamed(const std::string& folded) const {
    auto it = m_FirstByName.find(folded);
    return it == m_FirstByName.end() ? -1 : it->second;
}

std::vector<ModuleField*> NdrFile::NameFields() {
    std::vector<ModuleField*> out;
    for (const auto& m : modules()) m->CollectNameFields(out, true);
    return out;
}

Module* NdrFile::FindModule(const std::string& name) {
    RefreshNameIndex();
    const int pos = FirstModuleNamed(FoldCase(name));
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
        const auto& map = m_Program.m_FieldsByName;
        auto it = map.find(FoldCase(name));
        if (it == map.end()) return false;
        for (const ModuleField* f : it->second)
            if (f != self) return true;
        return false;
    }
    void Renamed(const ModuleField& field, const std::string& oldName,
                 uint64_t generation) override {
        NdrFile& p = m_Program;
        if (p.m_IndexGen != generation) {
            p.m_IndexGen = UINT64_MAX;  // something else changed too: rebuild
            p.RefreshNameIndex();
            return;
        }
        auto it = p.m_FieldsByName.find(FoldCase(oldName));
        if (it != p.m_FieldsByName.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), &field), v.end());
            if (v.empty()) {
                // A name became free: known runs of taken names may no
                // longer hold.
                p.m_TakenRuns.clear();
                p.m_FieldsByName.erase(it);
                p.m_FirstByName.erase(FoldCase(oldName));
            } else {
                // The first module answering the old name may have changed.
                int first = INT32_MAX;
                for (const ModuleField* f : v) {
                    const Module* top = TopModule(f->owner());
                    const int pos = top ? p.IndexOf(top) : -1;
                    if (pos >= 0) first = std::min(first, pos);
                }
                if (first != INT32_MAX) p.m_FirstByName[FoldCase(oldName)] = first;
            }
        }
        const std::string key = FoldCase(field.value());
        p.m_FieldsByName[key].push_back(&field);
        const Module* top = TopModule(field.owner());
        const int pos = top ? p.IndexOf(top) : -1;
        if (pos >= 0) {
            auto f = p.m_FirstByName.find(key);
            if (f == p.m_FirstByName.end() || f->second > pos) p.m_FirstByName[key] = pos;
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

int NdrFile::ResolveConnections(bool report) {
    SuppressUndo quiet;
    // Name -> first top-level position answering it; the names do not
    // change while references are resolved.
    // Connecting changes no name and no field list: the index and the
    // lists are read in place.
    RefreshNameIndex();
    const std::unordered_map<std::string, int>& firstByName = m_FirstByName;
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
                if (!src) {
                    auto it = firstByName.find(FoldCase(name));
                    if (it != firstByName.end() && size_t(it->second) < Count())
                        src = At(size_t(it->second))->FindByName(name);
                    if (!src && it == firstByName.end()) {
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
    ConvertHead();
    return count;
}

void NdrFile::ConvertHead() {
    FindHeadTail();
    Module* H = m_Head;
    if (!H) return;
    const std::string D = m_Dbase->HeadOperatorName();
    if (EqualsIgnoreCase(H->TypeName(), D)) return;
    std::unique_ptr<Module> made = NewModule(D, InstanceName(*H).c_str(), *m_Dbase);
    if (!made) return;
    Module* N = made.get();

    // Old programs list "right" anywhere; the new head wants it after "left".
    if (EqualsIgnoreCase(H->TypeName(), kHeadOperator)) {
        ModuleField* left = FindFieldByAttribute("left", AttributeCode::NAME, *H);
        ModuleField* right = FindFieldByAttribute("right", AttributeCode::NAME, *H);
        if (left && right)
            if (std::unique_ptr<ModuleField> r = H->TakeField(right)) H->InsertFieldAfter(left, r);
    }

    // The first entry of each of N's repeated groups: each repetition
    // holds it once.
    std::unordered_map<const ModuleField*, const OperatorEntry*> firstEntry;
    for (const ModuleField* f : N->fields())
        if (f->m_RepeatField) firstEntry.try_emplace(f->m_RepeatField, f->m_Entry);

    std::unordered_set<const ModuleField*> moved;
    ModuleField* lastRF = nullptr;
    int lastIndex = 0;
    const std::vector<ModuleField*> hfields = H->fields();
    for (ModuleField* p : hfields) {
        const FieldType t = p->Type();
        if (!(IsOutputType(t) || t == FieldType::ED_SIGNAL || t == FieldType::ED_USEROBJ)) continue;
        const bool pNull = IsNullName(FieldAttribute(*p, AttributeCode::NAME));
        int found = -1;
        for (size_t k = 0; k < N->FieldCount(); ++k) {
            const ModuleField* o = N->FieldAt(k);
            if (!moved.count(o) && o->Type() == t &&
                IsNullName(FieldAttribute(*o, AttributeCode::NAME)) == pNull) {
                found = int(k);
                break;
            }
        }
        if (found >= 0) {
            const ModuleField* o = N->FieldAt(size_t(found));
            p->m_Entry = o->m_Entry;
            p->m_RepeatField = o->m_RepeatField;
            p->m_RepeatIndex = o->m_RepeatIndex;
            // p moves from H into o's place; o ends here.
            std::unique_ptr<ModuleField> replaced =
                N->ReplaceFieldAt(size_t(found), H->TakeField(p));
            replaced.reset();
            moved.insert(p);
            if (ModuleField* rf = p->m_RepeatField) {
                if (rf != lastRF) {
                    lastRF = rf;
                    lastIndex = 1;
                    rf->m_Users = 1;
                } else {
                    ++lastIndex;
                    ++rf->m_Users;
                }
                p->m_RepeatIndex = int16_t(lastIndex);
            }
        } else if (t == FieldType::ED_USEROBJ && N->FieldCount() > 0 && lastRF) {
            // An extra field is written as one more value, which reads back
            // only as one more repetition of a group of that one field
            // ending the list; any other extra field stays behind and the
            // inputs it feeds are disconnected below.
            const ModuleField* last = N->FieldAt(N->FieldCount() - 1);
            const auto first = firstEntry.find(lastRF);
            if (last->m_RepeatField == lastRF && first != firstEntry.end() &&
                first->second == last->m_Entry && last->Type() == t) {
                p->m_Entry = last->m_Entry;
                N->AppendField(H->TakeField(p));
                moved.insert(p);
                p->m_RepeatField = lastRF;
                ++lastRF->m_Users;
                p->m_RepeatIndex = int16_t(++lastIndex);
            }
        }
        if (lastRF) lastRF->ChangeText(std::to_string(lastIndex));
    }

    // The new head keeps its own repetitions beyond those the old head
    // filled, so each count is set to the repetitions present, or the head
    // would be written with a count that does not match its fields and
    // would not read back. Each repetition holds the group's first entry
    // once; the repeat indices follow the repetitions in list order.
    {
        std::unordered_map<ModuleField*, std::pair<const OperatorEntry*, int>> groups;
        for (ModuleField* f : N->fields()) {
            ModuleField* rf = f->m_RepeatField;
            if (!rf) continue;
            auto [it, added] = groups.try_emplace(rf, f->m_Entry, 0);
            if (added) rf->m_Users = 0;
            if (it->second.first == f->m_Entry) ++it->second.second;
            ++rf->m_Users;
            f->m_RepeatIndex = int16_t(std::max(1, it->second.second));
        }
        for (auto& [rf, g] : groups)
            if (rf->value() != std::to_string(g.second)) rf->ChangeText(std::to_string(g.second));
    }

    const std::string title = Title();
    ModuleField* oldTag = FindFieldByAttribute(kTagField, AttributeCode::NAME, *H);
    const std::string tag = oldTag ? oldTag->value() : std::string();
    const int pos = std::max(0, IndexOf(H));
    std::unique_ptr<Module> old = Take(H);
    InsertAt(size_t(pos), std::move(made));
    FindHeadTail();
    SetTitle(title);
    // The tag is the program's too; it is not among the moved fields.
    if (oldTag) SetFieldByName(kTagField, tag, AttributeCode::NAME, *N);

    // The fields left behind in H (the moved ones have left its list):
    // its list is emptied, the inputs they feed are disconnected, then
    // they die.
    std::vector<std::unique_ptr<ModuleField>> leftBehind = H->ReleaseFields();
    DisconnectFrom(H, false);
    // An input fed by a null output that found no place in N is not
    // disconnected above; it loses that source when the field dies here,
    // before H's uses are counted on N (they are then the uses of the
    // moved fields only), and is completed like any empty input.
    leftBehind.clear();
    N->m_UseCount = SaturatingAdd16(N->m_UseCount, H->m_UseCount);
    old.reset();
    DisconnectFrom(nullptr, false);
}

}  // namespace morvelin
