// Module: fields, building from a description, values, connections and
// names.
#include "core/program/module.h"

#include <algorithm>

#include "core/dbase/ndr_dbase.h"
#include "core/program/clamp16.h"
#include "core/program/field_attributes.h"
#include "core/program/model_steps.h"
#include "core/program/module_box.h"
#include "core/program/ndr_file.h"
#include "core/program/object_pool.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

// ---------------------------------------------------------------- Module

void* Module::operator new(std::size_t size) { return PooledNew<Module>(size); }
void Module::operator delete(void* p, std::size_t size) { PooledDelete<Module>(p, size); }

// Each construction is recorded while undo is recording, including those made by Clone and
// NewModule. The step refers to the module without owning it until an Undo finds it among the
// orphans.
Module::Module() { RecordModuleCreation(*this); }

Module::~Module() {
    ForgetIdentity();
    m_Fields.clear();
    // The owned fields move to a local list first, so that both of the module's lists are already
    // empty while the fields are being destroyed.
    std::vector<std::unique_ptr<ModuleField>> owned;
    owned.swap(m_Owned);
    owned.clear();
    // Fields taken out of the list live on in their undo steps; they no
    // longer have an owner.
    for (ModuleField* f : m_Detached) f->m_Owner = nullptr;
    m_Detached.clear();
    TouchModel();
}

// Copies the state that is neither operator nor field; Clone sets those two itself. The parent and
// the use count are not carried over.
void Module::CopyStateTo(Module& copy) const {
    copy.m_Marker = m_Marker;
    copy.m_Box = m_Box;
    copy.m_TextRect = m_TextRect;
    copy.m_Rows = m_Rows;
    copy.m_HiddenCount = m_HiddenCount;
}

// Copies the fields in one pass and links the repeat counts in a second, because a link can only
// be set once the copy's count field exists. Sources are not copied, so an input fed by another
// field has only its text in the copy.
std::unique_ptr<Module> Module::Clone() const {
    auto copy = std::make_unique<Module>();
    copy->m_Operator = m_Operator;
    CopyStateTo(*copy);
    for (const ModuleField* f : m_Fields) {
        auto nf = std::make_unique<ModuleField>();
        nf->m_Entry = f->m_Entry;
        nf->m_RepeatIndex = f->m_RepeatIndex;
        nf->m_Value = f->m_Value;
        nf->m_Flags = f->m_Flags;
        nf->m_Level = f->m_Level;
        nf->m_Reserved = f->m_Reserved;
        nf->m_Users = f->m_Users;
        nf->m_Serial = f->m_Serial;
        nf->m_ConnRect = f->m_ConnRect;
        nf->m_ViewFlags = uint16_t(f->m_ViewFlags & ~kViewFlagsNotCopied);
        nf->m_Slot = f->m_Slot;
        copy->AppendField(std::move(nf));
    }
    // Repeat-count fields map to the copy's field at the same position.
    for (size_t i = 0; i < m_Fields.size(); ++i) {
        const ModuleField* rf = m_Fields[i]->m_RepeatField;
        if (!rf) continue;
        // Both lists have the same order, so a position here is valid in the copy. A count field
        // that is not in this list gives -1, and the copy's link stays unset instead of pointing
        // into the original.
        const int pos = FieldIndex(rf);
        if (pos >= 0) copy->m_Fields[i]->m_RepeatField = copy->m_Fields[size_t(pos)];
    }
    return copy;
}

// Ignores the name: a plain module is named by the text of its instance-name field, which
// SetInstanceName changes.
void Module::SetName(const std::string&) {}

std::string Module::TypeName() const { return m_Operator ? m_Operator->Name() : std::string(); }

int Module::UseCount() const { return m_UseCount; }

// Compares only this module's own instance name, ignoring case; a module without an instance-name
// field matches nothing.
Module* Module::MatchName(const std::string& name) {
    const ModuleField* f = InstanceNameField(*this);
    return f && EqualsIgnoreCase(f->value(), name) ? this : nullptr;
}

void Module::CollectNameFields(std::vector<ModuleField*>& list, bool) {
    if (ModuleField* f = InstanceNameField(*this)) list.push_back(f);
}

void Module::MakeUniqueName(NameSet& names, char separator) {
    // The namespace must be written out, since the member of the same name hides the free
    // function.
    morvelin::MakeUniqueName(*this, separator, names);
}

Module* Module::FindByName(const std::string& name) { return MatchName(name); }

void Module::TransformText(std::string&) const {}

// The new field comes by reference so that a refusal leaves it with the caller: it is moved from
// only after `existing` has been found. With `existing` at position 2 the new field lands at 3.
bool Module::InsertFieldAfter(ModuleField* existing, std::unique_ptr<ModuleField>& added) {
    if (!added) return false;
    const int pos = FieldIndex(existing);
    if (pos < 0) return false;
    ModuleField* f = Adopt(std::move(added));
    m_Fields.insert(m_Fields.begin() + pos + 1, f);
    TouchModel();
    NoteInputState(*f);
    RefreshEnclosingFieldLists(*this);
    return true;
}

// Takes the field out of the list and returns ownership of it. For a field that was listed but not
// owned here the result is nullptr although the field has left the list; AddFieldStep relies on
// this and later lists such a field again with ListField. The field's m_Owner still names this
// module, which DeleteFieldStep checks before a Redo.
std::unique_ptr<ModuleField> Module::TakeField(ModuleField* field) {
    const int pos = FieldIndex(field);
    if (pos < 0) return nullptr;
    m_Fields.erase(m_Fields.begin() + pos);
    std::unique_ptr<ModuleField> taken = Disown(field);
    TouchModel();
    RefreshEnclosingFieldLists(*this);
    return taken;
}

void Module::CollectModules(std::vector<Module*>& out) { out.push_back(this); }

int Module::FieldIndex(const ModuleField* field) const {
    if (!field) return -1;
    for (size_t i = 0; i < m_Fields.size(); ++i)
        if (m_Fields[i] == field) return int(i);
    return -1;
}

void Module::AppendField(std::unique_ptr<ModuleField> field) {
    if (!field) return;
    ModuleField* f = Adopt(std::move(field));
    m_Fields.push_back(f);
    TouchModel();
    NoteInputState(*f);
    RefreshEnclosingFieldLists(*this);
}

void Module::InsertFieldAt(size_t pos, std::unique_ptr<ModuleField> field) {
    if (!field) return;
    // A position past the end appends.
    if (pos > m_Fields.size()) pos = m_Fields.size();
    ModuleField* f = Adopt(std::move(field));
    m_Fields.insert(m_Fields.begin() + long(pos), f);
    TouchModel();
    NoteInputState(*f);
    RefreshEnclosingFieldLists(*this);
}

// Lists the field without adopting it: m_Owned and the field's m_Owner stay as they are, so the
// owner must keep the field alive while it is listed here.
void Module::ListField(ModuleField* field, size_t pos) {
    if (!field) return;
    if (pos > m_Fields.size()) pos = m_Fields.size();
    m_Fields.insert(m_Fields.begin() + long(pos), field);
    TouchModel();
    NoteInputState(*field);
}

// Hands over the owned fields and empties the list, including entries that were listed but not
// owned. The result follows m_Owned, whose order can differ from the list's.
std::vector<std::unique_ptr<ModuleField>> Module::ReleaseFields() {
    std::vector<std::unique_ptr<ModuleField>> released;
    released.swap(m_Owned);
    m_Fields.clear();
    // Remembered as detached: should this module die first, they lose
    // their owner instead of pointing at it.
    for (const auto& f : released) m_Detached.push_back(f.get());
    TouchModel();
    return released;
}

// With a bad position or no new field nothing changes, and a field that was passed in is destroyed
// on return. Otherwise the old field goes to the caller, or nullptr when this module did not own
// it.
std::unique_ptr<ModuleField> Module::ReplaceFieldAt(size_t i, std::unique_ptr<ModuleField> field) {
    if (i >= m_Fields.size() || !field) return nullptr;
    ModuleField* old = m_Fields[i];
    m_Fields[i] = Adopt(std::move(field));
    std::unique_ptr<ModuleField> replaced = Disown(old);
    TouchModel();
    return replaced;
}

void Module::ReserveFields(size_t count) {
    m_Fields.reserve(count);
    m_Owned.reserve(count);
}

bool Module::Owns(const ModuleField* field) const {
    for (const auto& f : m_Owned)
        if (f.get() == field) return true;
    return false;
}

// Takes ownership of a field, which must not be null; the callers check that. It does not list the
// field: they do that with the pointer returned.
ModuleField* Module::Adopt(std::unique_ptr<ModuleField> field) {
    ModuleField* f = field.get();
    // A field taken from another module is still in that module's detached list. It must leave it,
    // or that module's destructor would clear m_Owner on a field that now belongs here.
    if (Module* previous = f->m_Owner; previous && previous != this) {
        auto& det = previous->m_Detached;
        auto it = std::find(det.begin(), det.end(), f);
        if (it != det.end()) det.erase(it);
    }
    // The same for a field coming back to this module, as when undoing a deletion.
    auto it = std::find(m_Detached.begin(), m_Detached.end(), f);
    if (it != m_Detached.end()) m_Detached.erase(it);
    f->m_Owner = this;
    m_Owned.push_back(std::move(field));
    return f;
}

// Gives up ownership but leaves m_Owner set, and notes the field in m_Detached so that the
// destructor can clear that pointer if the module dies first.
std::unique_ptr<ModuleField> Module::Disown(ModuleField* field) {
    for (size_t i = 0; i < m_Owned.size(); ++i)
        if (m_Owned[i].get() == field) {
            std::unique_ptr<ModuleField> taken = std::move(m_Owned[i]);
            // The last element fills the gap, so the order of m_Owned changes: A B C D without B
            // becomes A D C. The visible order is kept by m_Fields alone. When the field is itself
            // the last, its emptied pointer is moved onto itself and then popped.
            m_Owned[i] = std::move(m_Owned.back());
            m_Owned.pop_back();
            m_Detached.push_back(field);
            return taken;
        }
    return nullptr;
}

// ---------------------------------------------------------------- building

Rect16 SetBox(int left, int top, int width, Module& module) {
    // Any negative width stands for kModuleSize. Each row is a quarter of the width high, rounded
    // down: width 90 with 2 rows gives 22 * 2 = 44, so a top of 10 gives a bottom of 54. Right and
    // bottom are computed from the left and top as passed in, before Clamp16.
    if (width < 0) width = kModuleSize;
    Rect16 r;
    r.left = Clamp16(left);
    r.top = Clamp16(top);
    r.right = Clamp16(long(left) + width);
    r.bottom = Clamp16(long(top) + long(width / 4) * module.m_Rows);
    module.m_Box = r;
    return r;
}

// MINIMUM is consulted only when DEFAULT is empty. The text is returned as written if it reads as
// a number other than zero, else "0": DEFAULT "440" gives "440", DEFAULT "0.0" gives "0" even with
// MINIMUM "1", and no DEFAULT with MINIMUM "1" gives "1".
std::string DefaultValue(const OperatorEntry& entry) {
    std::string text = entry.FieldText(AttributeCode::DEFAULT);
    if (text.empty()) text = entry.FieldText(AttributeCode::MINIMUM);
    if (!text.empty() && ReadReal(text) != 0.0) return text;
    return "0";
}

namespace {

// This and HasDefault compare enumerator values, so they depend on the order in which FieldType
// declares its types.
bool IsValueType(FieldType t) {
    return t >= FieldType::ED_INT && t <= FieldType::ED_USER_OBJECT_TYPE;
}

// Value types outside this set start with empty text when a module is built without values;
// ConnectNulls or CompleteEmptyInputs can fill in signals and objects later.
bool HasDefault(FieldType t) {
    return (t >= FieldType::ED_INT && t <= FieldType::ED_FLOAT) || t == FieldType::ED_CONTROL;
}

}  // namespace

// Walks the operator's entries in order and appends one field for each value or output. A repeated
// group is replayed by setting the loop index back to its head. Texts come from `values` in the
// same order, or from the defaults when it is null. After kBuildTextEnded or kBuildNoOperatorEnd
// the module keeps its operator and the fields built so far.
int BuildModule(const NdrDbase& db, ModuleValues* values, const std::string& operatorName,
                Module& module) {
    if (module.m_Operator || !module.fields().empty()) return kBuildHadOperator;

    const std::string& first = operatorName;

    // Such a name is not looked up: ";hello" gives a module without operator whose single field,
    // without entry, holds "hello".
    if (!first.empty() && first[0] == ';') {
        auto f = std::make_unique<ModuleField>();
        f->SetValue(first.substr(1));
        module.InsertFieldAt(0, std::move(f));
        return kBuildDone;
    }

    const OperatorDesc* op = db.FindOperator(first);
    if (!op) return kBuildNotFound;
    module.m_Operator = op;

    const auto& entries = op->Entries();
    // Only a lower estimate when groups repeat, since each further repetition adds fields.
    module.ReserveFields(entries.size());
    // The open repeated group, if any.
    bool open = false;
    bool counted = false;  // false: "Can't find iterator", read once
    size_t groupStart = 0;
    int count = 0;
    int rep = 0;
    ModuleField* countField = nullptr;

    for (size_t i = 0; i < entries.size(); ++i) {
        const OperatorEntry& entry = *entries[i];
        const FieldType type = entry.Type();
        switch (type) {
        // These entries make no field themselves, and nothing between them is skipped, so the
        // fields of every CASE are built.
        case FieldType::OPERATOR:
        case FieldType::SWITCH:
        case FieldType::CASE:
        case FieldType::SWITCHEND: continue;
        // The regular end, and the only place where Finish is called. A group still open is
        // reported but does not make the build fail.
        case FieldType::OPERATOREND:
            if (open) messageBox(kUnbalancedIterationText, kNdrDbaseErrorCaption, BoxIcon::Warning);
            if (values) values->Finish(module);
            return kBuildDone;
        case FieldType::MULTIPLE: {
            if (open) assertionFailed("iterator==NULL", __LINE__, __FILE__);
            open = true;
            counted = false;
            countField = nullptr;
            groupStart = i;
            rep = 1;
            count = 1;
            // "@name" takes the count from a field of that name, which must stand before the group
            // because only fields already built are searched. Other text, such as "4", goes into
            // an added field without entry, marked kFieldRepeatCount, so that both cases read the
            // count from a field.
            if (entry.FindField(AttributeCode::ACTION_SPECIFIER)) {
                const std::string specifier = entry.FieldText(AttributeCode::ACTION_SPECIFIER);
                if (!specifier.empty() && specifier[0] == '@') {
                    countField =
                        FindFieldByAttribute(specifier.substr(1), AttributeCode::NAME, module);
                } else {
                    auto hidden = std::make_unique<ModuleField>();
                    hidden->SetValue(specifier);
                    hidden->m_Flags |= kFieldRepeatCount;
                    countField = hidden.get();
                    module.AppendField(std::move(hidden));
                }
            }
            // `counted` stays false here, so the group's entries are built once, without repeat
            // index or count field.
            if (!countField) {
                messageBox(kCannotFindIteratorText, kNdrDbaseErrorCaption, BoxIcon::Warning);
                continue;
            }
            counted = true;
            count = ParseDecimal16(countField->value());
            // For a new module a count below 1 becomes 1, and the field's text is changed to agree
            // with it. With `values` a count of 0 stands: the group's entries are then passed over
            // and take no text.
            if (!values && count < 1) {
                count = 1;
                countField->ChangeText("1");
            }
            ++countField->m_Users;
            continue;
        }
        case FieldType::MULTIPLEEND:
            if (!open) continue;
            // The loop's ++i moves on from the group's head to the entry after it, so the head is
            // not run again and m_Users rises once per group, not per repetition. With a count of
            // 3 the passes have rep 1, 2 and 3.
            if (counted && rep < count) {
                ++rep;
                i = groupStart;
            } else {
                open = false;
                counted = false;
                countField = nullptr;
            }
            continue;
        default: break;
        }

        const bool output = IsOutputType(type);
        if (!output && !IsValueType(type)) {
            assertionFailed("0", __LINE__, __FILE__);
            continue;
        }
        // True only for a count below 1, where rep is already 1 on the first pass.
        if (open && counted && rep > count) continue;

        std::string value;
        // Outputs take no text from `values`; asking for one would shift the texts of the inputs
        // after them.
        if (!output) {
            if (values) {
                if (!values->NextValue(value)) return kBuildTextEnded;
            } else if (HasDefault(type)) {
                value = DefaultValue(entry);
            }
        }
        auto f = std::make_unique<ModuleField>(&entry, value);
        // Indexes start at 1; 0 marks a field outside a counted group, which InstanceNameField
        // relies on.
        if (open && counted) {
            f->m_RepeatIndex = int16_t(rep);
            f->m_RepeatField = countField;
        }
        module.AppendField(std::move(f));
    }
    return kBuildNoOperatorEnd;
}

// Any result other than kBuildDone gives nullptr, and the partly built module is destroyed. A null
// instanceName leaves the name the build gave.
std::unique_ptr<Module> NewModule(const std::string& operatorName, const char* instanceName,
                                  const NdrDbase& db) {
    auto m = std::make_unique<Module>();
    if (BuildModule(db, nullptr, operatorName, *m) != kBuildDone) return nullptr;
    if (instanceName) {
        ScopedUndoGroup group("");
        SetInstanceName(*m, instanceName);
        group.commit();
    }
    return m;
}

// ---------------------------------------------------------------- values and connections

void ChangeText(ModuleField& field, const std::string& text) { field.ChangeText(text); }

// Gives the field either a source or a text; passing both is refused without a change. Passing
// neither disconnects it and empties its text.
void ChangeSource(ModuleField& field, ModuleField* source, const char* text) {
    if (source != nullptr && text != nullptr) {
        assertionFailed("what==NULL || text==NULL", __LINE__, __FILE__);
        return;
    }
    // Copied before Relink, so `text` may point into a string that the change replaces.
    const std::string value = text ? std::string(text) : std::string();
    if (source == field.source() && field.value() == value) return;
    // Recorded before Relink, because the step needs the old text and source. A call that changes
    // nothing returns above and leaves no step.
    RecordChangeSource(field, field.value(), field.source());
    field.Relink(source, value);
}

// With a source the field also takes over the source's visibility level. Without one the field's
// type decides what replaces the connection, and types not listed are left alone.
void SetSource(ModuleField& field, ModuleField* source, bool force, NdrFile& program) {
    if (source) {
        field.m_Level = source->m_Level;
        ChangeSource(field, source, nullptr);
        return;
    }
    switch (field.Type()) {
    case FieldType::ED_CONTROL: {
        // A control holding "440" keeps it unless `force` is set, which gives "0"; an empty one
        // becomes "0" either way.
        const std::string value = force || field.value().empty() ? std::string("0") : field.value();
        ChangeSource(field, nullptr, value.c_str());
        break;
    }
    case FieldType::ED_SIGNAL:
        // Without a null field (no head) the input is simply disconnected.
        ChangeSource(field, program.m_NullField, nullptr);
        break;
    case FieldType::ED_USEROBJ: ChangeSource(field, program.m_NullObjField, nullptr); break;
    default: break;
    }
}

// Fills in only fields without a source: empty controls get "0", signals and objects the program's
// null fields.
void ConnectNulls(Module& module, NdrFile& program) {
    const std::vector<ModuleField*> fields = module.fields();
    for (ModuleField* f : fields) {
        if (f->source()) continue;
        switch (f->Type()) {
        case FieldType::ED_CONTROL:
            if (f->value().empty()) f->ChangeText("0");
            break;
        case FieldType::ED_SIGNAL:
            // Without this test a missing null field would turn the call into a plain disconnect,
            // which empties the input's text.
            if (program.m_NullField) ChangeSource(*f, program.m_NullField, nullptr);
            break;
        case FieldType::ED_USEROBJ:
            if (program.m_NullObjField) ChangeSource(*f, program.m_NullObjField, nullptr);
            break;
        default: break;
        }
    }
}

int CompleteEmptyInputs(Module& module, NdrFile& program) {
    int n = 0;
    // Completing an input changes no field list: the list is read in
    // place, by position.
    for (size_t i = 0; i < module.FieldCount(); ++i) {
        ModuleField* f = module.FieldAt(i);
        if (!f->IsInput() || !f->value().empty() || f->source()) continue;
        // Counts the empty inputs found, including those of a type that SetSource leaves
        // unchanged.
        ++n;
        // Controls are handled here to get their entry's default, where SetSource would give "0".
        // The temporary string lives until ChangeSource returns, and that function makes its own
        // copy.
        if (f->Type() == FieldType::ED_CONTROL)
            ChangeSource(*f, nullptr, f->m_Entry ? DefaultValue(*f->m_Entry).c_str() : "0");
        else
            SetSource(*f, nullptr, true, program);
    }
    return n;
}

bool IsNullName(const std::string& text) {
    return EqualsIgnoreCase(text, "null") || EqualsIgnoreCase(text, "zero") ||
           EqualsIgnoreCase(text, "nullobj");
}

// An unconnected field counts as null. Otherwise the source must belong to a head module: an
// output called "zero" in any other module is an ordinary source. Unlike in IsNullName, case
// matters here.
bool IsNullSource(const ModuleField& field) {
    const ModuleField* src = field.source();
    if (!src) return true;
    if (!src->owner() || !IsHeadModule(*src->owner())) return false;
    const std::string name = FieldAttribute(*src, AttributeCode::NAME);
    return name == "zero" || name == "null" || name == "nullobj";
}

// ---------------------------------------------------------------- names

ModuleField* FindFieldByAttribute(const std::string& name, AttributeCode code,
                                  const Module& module) {
    // No field is named by the empty text (a field without the attribute
    // would otherwise match it).
    if (name.empty()) return nullptr;
    // The first match in list order wins. Names are compared with the repeat index filled in, so
    // with NAME "Amp~1" the text "Amp3" finds the third repetition.
    for (ModuleField* f : module.fields())
        if (FieldAttributeIs(*f, code, name)) return f;
    return nullptr;
}

bool SetFieldByName(const std::string& name, const std::string& text, AttributeCode code,
                    Module& module) {
    ModuleField* f = FindFieldByAttribute(name, code, module);
    if (!f) return false;
    f->ChangeText(text);
    return true;
}

// An empty result can mean a missing field as well as an empty value; callers that must tell them
// apart need FindFieldByAttribute.
std::string FieldValueByName(const std::string& name, AttributeCode code, const Module& module) {
    const ModuleField* f = FindFieldByAttribute(name, code, module);
    return f ? f->value() : std::string();
}

ModuleField* InstanceNameField(const Module& module) {
    // The instance-name field is normally the first; look there before
    // walking the whole list. The name's length is known here, not
    // measured at every call (this runs for every reference resolved).
    constexpr std::string_view name(kInstanceNameField);
    // At repeat index 0 no `~` is replaced, so the entry's own name can be compared without
    // building the attribute text. The search below also covers repeated fields.
    for (ModuleField* f : module.fields())
        if (f->m_Entry && f->m_RepeatIndex == 0 && EqualsIgnoreCase(f->m_Entry->NameText(), name))
            return f;
    return FindFieldByAttribute(kInstanceNameField, AttributeCode::NAME, module);
}

std::string InstanceName(const Module& module) {
    const ModuleField* f = InstanceNameField(module);
    return f ? f->value() : std::string();
}

void SetInstanceName(Module& module, const std::string& name) {
    if (ModuleField* f = InstanceNameField(module)) f->ChangeText(name);
}

namespace {
constexpr int kMaxNesting = 256;  // guards against a parent cycle
}

// Joins the instance names from the topmost parent down to the module, each cut at its first `~`
// except the topmost, which stays whole. "Osc1~a" in "Voice~2" in "Main~1" gives
// "Main~1/Voice/Osc1". A module without a parent, or that is its own parent, gives its name uncut.
std::string QualifiedName(const Module& module) {
    const Module* parent = module.m_Parent;
    if (!parent || parent == &module) return InstanceName(module);
    std::string own = InstanceName(module);
    const size_t tilde = own.find('~');
    if (tilde != std::string::npos) own.resize(tilde);
    // Collect the chain iteratively, so a damaged parent chain cannot
    // recurse without end.
    std::vector<const Module*> chain;
    // The chain runs from the nearest parent outwards and ends at a module without parent, at one
    // that is its own parent, or after kMaxNesting entries.
    for (const Module* p = parent; p && chain.size() < size_t(kMaxNesting); p = p->m_Parent) {
        chain.push_back(p);
        if (p->m_Parent == p) break;
    }
    std::string out = InstanceName(*chain.back());
    // The last entry is already written, so this starts at the one before it and runs down to 0;
    // with a single parent it does not run at all.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        std::string n = InstanceName(*chain[i]);
        const size_t t = n.find('~');
        if (t != std::string::npos) n.resize(t);
        out += "/" + n;
    }
    return out + "/" + own;
}

// A module that is its own parent counts as the top, and null gives null. In a longer cycle the
// walk ends after kMaxNesting steps with the module it has reached.
Module* TopModule(Module* module) {
    for (int i = 0; module && i < kMaxNesting; ++i) {
        if (!module->m_Parent || module->m_Parent == module) return module;
        module = module->m_Parent;
    }
    return module;
}

// The cast selects the overload above; without it this function would call itself without end. The
// walk changes nothing in the modules.
const Module* TopModule(const Module* module) { return TopModule(const_cast<Module*>(module)); }

}  // namespace morvelin
