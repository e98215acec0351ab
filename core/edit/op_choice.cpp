// The Add Operator and Edit Input Connection rules.
#include "core/edit/op_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/dbase/ndr_dbase.h"
#include "core/library/library.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// The folded texts decide the order; only when they are equal does the raw comparison break the
// tie, so "Abc" always sorts before "abc". That keeps the order strict and repeatable, as
// std::sort needs.
bool LessIgnoreCase(const std::string& a, const std::string& b) {
    const std::string fa = FoldCase(a), fb = FoldCase(b);
    return fa != fb ? fa < fb : a < b;
}

}  // namespace

bool IsNumberText(const std::string& text) {
    // A decimal number only: blanks around it, a sign, digits with at most
    // one point, an exponent with digits. The device reads nothing else,
    // so hexadecimal, "inf" and "nan" (which strtod takes) are refused.
    size_t i = 0;
    const size_t n = text.size();
    auto digit = [&](size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." or a
    // lone sign is refused.
    size_t digits = 0;
    while (digit(i)) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (digit(i)) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark needs a digit after its optional sign: "1e" and "1e+" end here,
        // although strtod would accept the "1" in front.
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != n) return false;
    // The form is right by now, but the value may still overflow: "1e999" makes strtod return
    // infinity, which is refused.
    return std::isfinite(std::strtod(text.c_str(), nullptr));
}

std::string TrimBlanks(const std::string& text) {
    const size_t a = text.find_first_not_of(" \t");
    // Text of nothing but blanks, or no text, gives the empty string; substr would throw if it
    // started at npos.
    if (a == std::string::npos) return std::string();
    const size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// ---------------------------------------------------------------- OpChoice

OpChoice::OpChoice(const NdrDbase& db, const LibraryIndex* library) : m_Db(db), m_Library(library) {
    // Bit 0 of emode lets the SYSTEM group into the list; without the setting the group stays out.
    const int emode = ReadIntSetting(kQuentaraSection, kEmodeKey, 0);
    for (const auto& op : db.Operators()) {
        const std::string group = op->OperatorClass();
        if (group.empty()) continue;
        if (group == kSystemGroup && !(emode & 1)) continue;
        // Each operator class is listed once. The library's groups are added later without this
        // test, so a name may occur in both parts, and the position, not the name, tells which
        // kind a group is.
        if (std::find(m_Groups.begin(), m_Groups.end(), group) == m_Groups.end())
            m_Groups.push_back(group);
    }
    std::sort(m_Groups.begin(), m_Groups.end(), LessIgnoreCase);
    // Must be taken after the classes are gathered and before the library's groups follow. With
    // three classes and two library groups, indexes 0 to 2 are classes and 3 and 4 are the
    // library's, which is what IsLibraryGroup tests.
    m_ClassCount = int(m_Groups.size());
    if (m_Library)
        for (const std::string& g : m_Library->Groups()) m_Groups.push_back(g);
    // The stored indexes are kept unchecked, since the lists may have changed since they were
    // written; SelectedGroup and SelectedOperator test the range at each call.
    m_LastGroup = ReadIntSetting(kOpDialogSection, kLastGroupKey, 0);
    m_LastOp = ReadIntSetting(kOpDialogSection, kLastOpKey, 0);
    fillOperators();
}

// Rebuilds both lists from the filter or, without one, from the selected group. The entries are
// pointers to the database's operators and positions in the library's records, so they hold only
// while those stay as they are.
void OpChoice::fillOperators() {
    m_Operators.clear();
    m_Components.clear();
    // Uses m_Library without a test: it is called only to compare entries of m_Components, and
    // these exist only when there is a library.
    const auto byName = [this](size_t a, size_t b) {
        return LessIgnoreCase(m_Library->Records()[a]->name, m_Library->Records()[b]->name);
    };
    if (!m_Filter.empty()) {
        const std::string want = FoldCase(m_Filter);
        const auto holds = [&want](const std::string& text) {
            return FoldCase(text).find(want) != std::string::npos;
        };
        // A search leaves out the SYSTEM operators whatever emode says. Operators with an empty
        // class, which stand in no group, can be found here.
        for (const auto& op : m_Db.Operators())
            if (op->OperatorClass() != kSystemGroup &&
                (holds(op->Name()) ||
                 holds(op->AttributeText(FieldType::OPERATOR, AttributeCode::DESCRIPTION))))
                m_Operators.push_back(op.get());
        if (m_Library)
            for (size_t i = 0; i < m_Library->Records().size(); ++i)
                if (holds(m_Library->Records()[i]->name)) m_Components.push_back(i);
        std::sort(m_Components.begin(), m_Components.end(), byName);
    } else {
        const int g = SelectedGroup();
        // Both lists were cleared above, so an invalid group index shows an empty list.
        if (g < 0) return;
        if (IsLibraryGroup(g)) {
            m_Components = m_Library->ComponentsOf(m_Groups[size_t(g)]);
            std::sort(m_Components.begin(), m_Components.end(), byName);
            return;
        }
        for (const auto& op : m_Db.Operators())
            if (op->OperatorClass() == m_Groups[size_t(g)]) m_Operators.push_back(op.get());
    }
    std::sort(m_Operators.begin(), m_Operators.end(),
              [](const OperatorDesc* a, const OperatorDesc* b) {
                  return LessIgnoreCase(a->Name(), b->Name());
              });
}

// Operators come first, then components. Accept splits its index by the same rule, so the two must
// change together.
std::vector<std::string> OpChoice::OperatorNames() const {
    std::vector<std::string> out;
    for (const OperatorDesc* op : m_Operators) out.push_back(op->Name());
    for (size_t i : m_Components) out.push_back(m_Library->Records()[i]->name);
    return out;
}

int OpChoice::SelectedGroup() const {
    return m_LastGroup >= 0 && size_t(m_LastGroup) < m_Groups.size() ? m_LastGroup : -1;
}

int OpChoice::SelectedOperator() const {
    const size_t n = m_Operators.size() + m_Components.size();
    return m_LastOp >= 0 && size_t(m_LastOp) < n ? m_LastOp : -1;
}

// The remembered group and operator indexes are left alone, so clearing the text brings back the
// group's list with its former selection.
void OpChoice::SetFilter(const std::string& text) {
    m_Filter = text;
    fillOperators();
}

void OpChoice::SelectGroup(int index) {
    // The operator index belongs to one group's list, so it starts again at 0 in another; choosing
    // the same group again keeps it.
    if (index != m_LastGroup) {
        m_LastGroup = index;
        m_LastOp = 0;
    }
    fillOperators();
}

const OperatorDesc* OpChoice::Accept(int operatorIndex) {
    const size_t n = m_Operators.size() + m_Components.size();
    const int i = operatorIndex >= 0 && size_t(operatorIndex) < n ? operatorIndex : -1;
    // During a search the index counts search results, so storing it would select an unrelated
    // operator in the group next time.
    if (m_Filter.empty()) {
        m_LastOp = operatorIndex;
        WriteIntSetting(kOpDialogSection, kLastGroupKey, m_LastGroup);
        WriteIntSetting(kOpDialogSection, kLastOpKey, m_LastOp);
    }
    // With three operators and two components, index 4 is the component at 4 - 3 = 1. The size is
    // cast to int because i may be -1, which an unsigned comparison would turn into a huge number.
    m_Chosen =
        i >= int(m_Operators.size()) ? int(m_Components[size_t(i) - m_Operators.size()]) : -1;
    return i >= 0 && size_t(i) < m_Operators.size() ? m_Operators[size_t(i)] : nullptr;
}

std::unique_ptr<Module> CreateOperatorModule(const OperatorDesc* op, const NdrDbase& db) {
    if (!op) return nullptr;
    std::unique_ptr<Module> m = NewModule(op->Name(), kNewInstanceName, db);
    if (!m) return nullptr;
    // The module is built under the placeholder name and only then named after its type, because
    // TypeName is read from the finished module.
    SetInstanceName(*m, FoldCase(m->TypeName()));
    return m;
}

// ---------------------------------------------------------------- InputChoice

InputChoice::InputChoice(NdrFile& program, ModuleField& field)
    : m_Program(program), m_Field(field) {
    const FieldType t = field.Type();
    m_Kind = t == FieldType::ED_CONTROL   ? kInputControl
             : t == FieldType::ED_SIGNAL  ? kInputSignal
             : t == FieldType::ED_USEROBJ ? kInputUserObj
                                          : kInputOther;
    const FieldType want = OutputTypeOf(t);
    // An input type without a matching output type gets no module sources.
    if (want != FieldType::BAD_TYPE) {
        std::vector<Module*> all;
        for (const auto& top : program.modules()) top->CollectModules(all);
        for (Module* m : all) {
            bool offers = false;
            for (const ModuleField* f : m->fields())
                if (f->Type() == want && !IsFieldHidden(*f)) offers = true;
            if (!offers) continue;
            const std::string name = QualifiedName(*m);
            // Sources are told apart by full name: of several modules with the same name only the
            // first one met is listed.
            const bool listed = std::any_of(m_Sources.begin(), m_Sources.end(),
                                            [&](const Source& s) { return s.name == name; });
            if (!listed) m_Sources.push_back(Source{name, m});
        }
        std::sort(m_Sources.begin(), m_Sources.end(),
                  [](const Source& a, const Source& b) { return LessIgnoreCase(a.name, b.name); });
    }
    if (m_Kind == kInputControl) {
        // Inserted after the sort, so that "<numeric>" stays at index 0 whatever the modules are
        // called.
        m_Sources.insert(m_Sources.begin(), Source{kNumericEntry, nullptr});
        // The limits must be read before SelectSource below, which checks the first value against
        // them through SetValueText.
        m_Min = FieldAttributeValue(field, AttributeCode::MINIMUM);
        m_Max = FieldAttributeValue(field, AttributeCode::MAXIMUM);
    }
    int select = m_Sources.empty() ? -1 : 0;
    if (const ModuleField* src = field.source(); src && src->owner()) {
        // The module that owns the source, or, when that one offers no
        // visible output (a hidden module inside a SuperModule), the
        // nearest SuperModule around it that is listed: its output list
        // holds the source.
        bool found = false;
        for (const Module* m = src->owner(); m && !found;) {
            const std::string name = QualifiedName(*m);
            for (size_t i = 0; i < m_Sources.size() && !found; ++i)
                if (m_Sources[i].module && m_Sources[i].name == name) {
                    select = int(i);
                    found = true;
                }
            // Steps out one level; a module that is its own parent ends the walk, which would
            // otherwise never finish.
            m = m->m_Parent != m ? m->m_Parent : nullptr;
        }
    }
    // Fills the outputs and sets m_Ok, so it has to run before the two corrections that follow.
    SelectSource(select);
    // Connected to a module the list does not offer: the dialog opens on
    // "<numeric>", and OK waits for a typed number, so that OK alone
    // cannot throw the connection away.
    if (field.source() && m_Source >= 0 && !m_Sources[size_t(m_Source)].module) m_Ok = false;
    if (const ModuleField* src = field.source()) {
        // The entry of the output the field is connected to.
        for (size_t i = 0; i < m_Outputs.size(); ++i)
            if (m_Outputs[i].field == src) m_Output = int(i);
    }
}

std::string InputChoice::Caption() const {
    const char* kind = m_Kind == kInputControl   ? "Control"
                       : m_Kind == kInputSignal  ? "Signal"
                       : m_Kind == kInputUserObj ? "User Object"
                                                 : "unknown";
    return std::string("Editing ") + kind + " input";
}

void InputChoice::SelectSource(int index) {
    // An index outside the list becomes -1, which leaves the outputs empty and OK disabled.
    m_Source = index >= 0 && size_t(index) < m_Sources.size() ? index : -1;
    m_Outputs.clear();
    m_Output = -1;
    const Source* s = m_Source >= 0 ? &m_Sources[size_t(m_Source)] : nullptr;
    if (m_Kind == kInputControl && s && !s->module) {
        // A connected input does not offer its stored value here: the box starts at "0". An
        // unconnected one shows its own value.
        m_Value = m_Field.source() ? std::string() : m_Field.value();
        // assign(1, '0') rather than = "0": GCC 12 warns falsely (-Wrestrict)
        // on the literal assignment once it is inlined here.
        if (m_Value.empty()) m_Value.assign(1, '0');
        // Must be cleared before SetValueText, which otherwise returns without checking the number
        // and leaves m_Ok as it was.
        m_ShowOutputs = false;
        SetValueText(m_Value);
        return;
    }
    m_Value.clear();
    m_ShowOutputs = true;
    const FieldType want = OutputTypeOf(m_Field.Type());
    // Only the outputs the user sees: a SuperModule's field list also holds
    // the hidden outputs of its inner modules, often under the same tag as
    // a visible one, and an input connected to a hidden output takes its
    // level and vanishes with it. The output the field is connected to now
    // stays listed, so OK keeps the connection.
    if (s && s->module)
        for (ModuleField* f : s->module->fields())
            if (f->Type() == want && (!IsFieldHidden(*f) || f == m_Field.source()))
                m_Outputs.push_back(Output{FieldAttribute(*f, AttributeCode::CONNECT_TAG), f});
    if (!m_Outputs.empty()) m_Output = 0;
    m_Ok = !m_Outputs.empty();
}

void InputChoice::SetValueText(const std::string& text) {
    m_Value = text;
    // While outputs are shown, m_Ok depends on the output list, and typed text must not change it.
    if (m_ShowOutputs) return;
    bool ok = IsNumberText(text);
    if (ok) {
        const double v = std::strtod(text.c_str(), nullptr);
        // Both limits are inclusive and an empty one is not checked: with limits 0 and 1, "1" is
        // allowed and "1.01" is not. The text is kept either way; only OK changes.
        if (!m_Min.empty() && v < ReadReal(m_Min)) ok = false;
        if (!m_Max.empty() && v > ReadReal(m_Max)) ok = false;
    }
    m_Ok = ok;
}

bool InputChoice::Accept() {
    if (!m_Ok) return false;
    if (!m_ShowOutputs) {
        // Blanks around the number would end up inside the module's line.
        const std::string value = TrimBlanks(m_Value);
        if (value.empty()) return false;
        ChangeSource(m_Field, nullptr, value.c_str());
    } else {
        // SelectOutput can set m_Output to -1 without touching m_Ok, so the index is tested again
        // here.
        if (m_Output < 0 || size_t(m_Output) >= m_Outputs.size()) return false;
        SetSource(m_Field, m_Outputs[size_t(m_Output)].field, true, m_Program);
    }
    // Reached only after a value or a connection was set; each refusal above returns with the flag
    // untouched. The cast is there because ~ works on int.
    m_Field.m_Flags = uint16_t(m_Field.m_Flags & ~kFieldUnresolved);
    return true;
}

}  // namespace morvelin
