// ModuleField: values, connections and the bookkeeping that keeps fan-outs
// and use counts exact.
#include "core/program/module_field.h"

#include <cstdlib>

#include "core/dbase/ndr_dbase.h"
#include "core/program/field_attributes.h"
#include "core/program/model_steps.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/program/object_pool.h"

namespace morvelin {

namespace {
// Keeps an input's source pointer, its slot in the source's dependents list and the fan-out and
// use counts in step. Link and Unlink make the paired changes; LinkSource and Relink wrap Link and
// then report the resulting input state, while ChangeText records an undo step before handing over
// to SetValue. A changed value or source raises the model generation, which NdrFile compares to
// tell whether its name index is stale.
uint32_t g_SerialCounter = 0;
}  // namespace

uint32_t ModuleField::NextSerial() { return g_SerialCounter++; }

void* ModuleField::operator new(std::size_t size) { return PooledNew<ModuleField>(size); }
void ModuleField::operator delete(void* p, std::size_t size) { PooledDelete<ModuleField>(p, size); }

ModuleField::ModuleField() : m_Serial(NextSerial()) {}

ModuleField::ModuleField(const OperatorEntry* entry, const std::string& text)
    : m_Entry(entry), m_Serial(NextSerial()) {
    if (text.size() > 1 && text[0] == '"')
        m_Value = text.substr(1, text.size() - 2);
    else
        m_Value = text;
    if (entry && IsOutputType(entry->Type())) m_Flags |= kFieldOutput;
}

ModuleField::~ModuleField() {
    ForgetIdentity();
    // Inputs still fed by this field lose their source (they would
    // otherwise point at freed memory); their owners' counts drop with it.
    if (m_Dependents) {
        for (ModuleField* d : *m_Dependents) {
            d->m_Source = nullptr;
            d->m_DependentSlot = -1;
            if (m_Owner && m_Owner->m_UseCount) --m_Owner->m_UseCount;
            NoteInputState(*d);
        }
        m_Dependents.reset();
    }
    m_FanOut = 0;
    Unlink();
    // Last: unlinking notes an input left without source as empty, and a
    // note of a field that is gone would be followed later.
    ForgetInputState(*this);
    if (m_Owner) {
        auto& det = m_Owner->m_Detached;
        for (size_t i = 0; i < det.size(); ++i)
            if (det[i] == this) {
                det.erase(det.begin() + long(i));
                break;
            }
    }
    TouchModel();
}

bool ModuleField::IsHidden() const { return IsFieldHidden(*this); }

const std::vector<ModuleField*>& ModuleField::NoDependents() {
    static const std::vector<ModuleField*> none;
    return none;
}

void ModuleField::SetValue(const std::string& text) {
    if (m_Value == text) return;
    m_Value = text;
    TouchModel();
    NoteInputState(*this);
}

void ModuleField::ChangeText(const std::string& textIn) {
    std::string text = textIn;
    if (Type() == FieldType::ED_FLOAT && !text.empty() && text[0] == '+') text.erase(0, 1);
    if (text == m_Value) return;
    // The step needs the previous value, so it is recorded before SetValue overwrites it. The sign
    // is stripped before the comparison above, so entering +5 in an ED_FLOAT field holding 5
    // records nothing.
    RecordChangeText(*this, m_Value);
    SetValue(text);
}

void ModuleField::Unlink() {
    ModuleField* src = m_Source;
    if (!src) return;
    if (src->m_Dependents) {
        auto& deps = *src->m_Dependents;
        if (m_DependentSlot >= 0 && size_t(m_DependentSlot) < deps.size() &&
            deps[size_t(m_DependentSlot)] == this) {
            ModuleField* moved = deps.back();
            deps[size_t(m_DependentSlot)] = moved;
            moved->m_DependentSlot = m_DependentSlot;
            deps.pop_back();
        }
    }
    if (src->m_FanOut) --src->m_FanOut;
    if (src->m_Owner && src->m_Owner->m_UseCount) --src->m_Owner->m_UseCount;
    m_Source = nullptr;
    m_DependentSlot = -1;
}

void ModuleField::LinkSource(ModuleField* source) {
    Link(source);
    NoteInputState(*this);
}

void ModuleField::Relink(ModuleField* source, const std::string& value) {
    Link(source);
    if (m_Value != value) {
        m_Value = value;
        TouchModel();
    }
    // Noted once, after both changes, so an input that swaps its source for a value does not count
    // as empty in between.
    NoteInputState(*this);
}

void ModuleField::Link(ModuleField* source) {
    if (source == m_Source) return;
    Unlink();
    if (source) {
        m_Source = source;
        if (!source->m_Dependents)
            source->m_Dependents = std::make_unique<std::vector<ModuleField*>>();
        m_DependentSlot = int32_t(source->m_Dependents->size());
        source->m_Dependents->push_back(this);
        ++source->m_FanOut;
        if (source->m_Owner) ++source->m_Owner->m_UseCount;
    }
    TouchModel();
}

bool IsNumericLooking(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
    return true;
}

double ReadReal(const std::string& text) {
    // The leading numeric part: blanks, sign, digits, point, digits, an
    // exponent only when digits follow it. strtod would also accept "inf",
    // "nan" and hexadecimal forms, which are not numbers here.
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    // An exponent mark without digits is left out: 2.5e reads as 2.5, while 1e-3x reads as 0.001.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && text[j] >= '0' && text[j] <= '9') {
            while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
            i = j;
        }
    }
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

}  // namespace morvelin
