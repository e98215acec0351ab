// Field attributes, expressions, range checks, repeated groups,
// visibility and unique names.
#include "core/program/field_attributes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/dbase/ndr_dbase.h"
#include "core/program/model_steps.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {
// Fields with an m_Level above this are hidden.
uint8_t g_VisibilityLevel = 0;
// When set, it overrides the stored setting; when empty, SampleMode() reads the setting anew at
// each call.
std::optional<int> g_SampleMode;
}  // namespace

// Folds A to Z only and leaves other bytes as they are, so the result does not depend on the
// locale. ListNameSet uses the folded text as its key, so names that differ only in case collide.
std::string FoldCase(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// ---------------------------------------------------------------- attributes

namespace {

// The entry's text of the attribute: the kept texts of NAME and
// CONNECT_TAG by reference, any other in `scratch`.
const std::string& EntryText(const OperatorEntry& entry, AttributeCode code, std::string& scratch) {
    // The result may refer to `scratch`, so the caller must keep that string alive and unchanged
    // for as long as it uses the text.
    if (code == AttributeCode::NAME) return entry.NameText();
    if (code == AttributeCode::CONNECT_TAG) return entry.TagText();
    scratch = entry.FieldText(code);
    return scratch;
}

// Where a repeat index goes in an attribute text: the last `~` and the
// character after it.
struct IndexPlace {
    // npos means that there is nothing to replace and the text is used as it stands.
    size_t pos = std::string::npos;
    size_t length = 0;
};
// With index 0 a `~` stays in the text. Otherwise the character after the last `~` is replaced
// along with it: in "IN~1" the place is position 2 with length 2, in "IN~" the length is 1.
IndexPlace PlaceOfIndex(std::string_view text, int16_t index) {
    IndexPlace p;
    if (index == 0) return p;
    p.pos = text.rfind('~');
    if (p.pos != std::string::npos) p.length = p.pos + 1 < text.size() ? 2 : 1;
    return p;
}

// Must fold exactly as FoldCase does; it compares in place to spare the two copies.
bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string FieldAttribute(const ModuleField& field, AttributeCode code) {
    std::string text;
    AppendFieldAttribute(field, code, text);
    return text;
}

// Copies the text on both sides of the index place and puts the decimal index between them:
// "IN~1x" with m_RepeatIndex 12 becomes "IN12x". A field without an entry appends nothing.
void AppendFieldAttribute(const ModuleField& field, AttributeCode code, std::string& out) {
    if (!field.m_Entry) return;
    std::string scratch;
    const std::string& text = EntryText(*field.m_Entry, code, scratch);
    const IndexPlace at = PlaceOfIndex(text, field.m_RepeatIndex);
    if (at.pos == std::string::npos) {
        out += text;
        return;
    }
    out.append(text, 0, at.pos);
    // Eight characters hold the longest 16-bit index, "-32768"; to_chars writes no terminator.
    char digits[8];
    const auto r = std::to_chars(digits, digits + sizeof digits, field.m_RepeatIndex);
    out.append(digits, r.ptr);
    out.append(text, at.pos + at.length);
}

// Gives the same answer as comparing the result of FieldAttribute with `name`, but without
// building the string, so both must treat the index place alike. For "IN~1x" and index 12 the name
// is matched in three pieces: "IN", "12" and "x".
bool FieldAttributeIs(const ModuleField& field, AttributeCode code, std::string_view name) {
    if (!field.m_Entry) return name.empty();
    std::string scratch;
    const std::string_view text = EntryText(*field.m_Entry, code, scratch);
    const IndexPlace at = PlaceOfIndex(text, field.m_RepeatIndex);
    if (at.pos == std::string::npos) return EqualsFolded(text, name);
    char digits[8];
    const auto r = std::to_chars(digits, digits + sizeof digits, field.m_RepeatIndex);
    const std::string_view index(digits, size_t(r.ptr - digits));
    const std::string_view before = text.substr(0, at.pos);
    const std::string_view after = text.substr(at.pos + at.length);
    // With the lengths equal, the substr calls below cannot start past the end of `name`.
    if (name.size() != before.size() + index.size() + after.size()) return false;
    return EqualsFolded(name.substr(0, before.size()), before) &&
           name.substr(before.size(), index.size()) == index &&
           EqualsFolded(name.substr(before.size() + index.size()), after);
}

// The first character decides: `=` starts an expression, `@` names a field of the same module
// whose value is taken, and other texts are returned as they are. A reference without an owner or
// a matching field yields an empty text, which CheckRange and AdjustCount take as no limit.
std::string FieldAttributeValue(const ModuleField& field, AttributeCode code) {
    std::string text = FieldAttribute(field, code);
    if (text.empty()) return text;
    if (text[0] == '=') return EvaluateExpression(text.substr(1), field.owner());
    if (text[0] == '@') {
        if (!field.owner()) return std::string();
        const ModuleField* f =
            FindFieldByAttribute(text.substr(1), AttributeCode::NAME, *field.owner());
        return f ? f->value() : std::string();
    }
    return text;
}

// ---------------------------------------------------------------- expressions

int SampleMode() {
    if (g_SampleMode) return *g_SampleMode;
    return ReadIntSetting(kModeSection, kSampleModeKey, 0);
}
void SetSampleMode(int mode) { g_SampleMode = mode; }
void ClearSampleMode() { g_SampleMode.reset(); }

std::string FormatNumber(double value) {
    // Infinities and NaN, as from a division by zero in EvaluateExpression, become "0".
    if (!std::isfinite(value)) return "0";
    if (value == 0.0) value = 0.0;  // no "-0"
    char buf[40];
    // Ten significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3". From 1e10 upwards
    // the number is written with an exponent.
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

// Evaluates a postfix expression whose tokens are separated by `/`: "@W/2/#mul" pushes the value
// of field W, then 2, and replaces both with their product, so W = 6 gives "12". `@` names a
// field, `#` an operation, and other tokens are read as numbers. A full stack or a missing operand
// ends the run with "0".
std::string EvaluateExpression(const std::string& expression, const Module* module) {
    double stack[kExpressionStackSize];
    int sp = 0;  // number of values on the stack
    bool bad = false;
    // Read once, so that the whole expression is evaluated in one mode.
    const bool high = SampleMode() != 0;

    auto push = [&](double v) {
        if (sp >= kExpressionStackSize) {
            bad = true;
            return;
        }
        stack[sp++] = v;
    };
    // Operations call this before popping; on false they leave the token loop, and `bad` turns the
    // result into "0".
    auto need = [&](int n) {
        if (sp < n) bad = true;
        return !bad;
    };

    size_t start = 0;
    while (!bad && start <= expression.size()) {
        size_t end = expression.find('/', start);
        if (end == std::string::npos) end = expression.size();
        const std::string tok = expression.substr(start, end - start);
        start = end + 1;

        if (!tok.empty() && tok[0] == '@') {
            const ModuleField* f =
                module ? FindFieldByAttribute(tok.substr(1), AttributeCode::NAME, *module)
                       : nullptr;
            // An unknown name still pushes a 0, which keeps the number of operands right for the
            // operations that follow.
            push(f ? double(ParseDecimal16(f->value())) : 0.0);
        } else if (!tok.empty() && tok[0] == '#') {
            const std::string word = tok.substr(1);
            if (word == "add" || word == "sub" || word == "mul" || word == "div") {
                if (!need(2)) break;
                // The top of the stack is the right-hand operand: "6/2/#div" is 3.
                const double b = stack[--sp];
                const double a = stack[--sp];
                double r = 0;
                if (word == "add")
                    r = a + b;
                else if (word == "sub")
                    r = a - b;
                else if (word == "mul")
                    r = a * b;
                else
                    r = a / b;
                push(r);
            } else if (word == "neg") {
                if (!need(1)) break;
                stack[sp - 1] = -stack[sp - 1];
            } else if (word == "trunc") {
                if (!need(1)) break;
                // Toward zero in 32 bits; values beyond that range saturate.
                double v = std::trunc(stack[sp - 1]);
                // NaN is not equal to itself. It and values out of range must be replaced before
                // the cast to int32_t, which is undefined for them.
                if (!(v == v)) v = 0;
                if (v > 2147483647.0) v = 2147483647.0;
                if (v < -2147483648.0) v = -2147483648.0;
                stack[sp - 1] = double(int32_t(v));
            } else if (word == "speed") {
                push(high ? 1.0 : 0.0);
            } else if (word == "ifhi") {
                if (!need(2)) break;
                const double b = stack[--sp];
                const double a = stack[--sp];
                // "5/7/#ifhi" leaves 5 when the sample mode is not 0, and 7 when it is.
                push(high ? a : b);
            } else if (word == "if") {
                if (!need(3)) break;
                const double c = stack[--sp];
                const double b = stack[--sp];
                const double a = stack[--sp];
                // The condition is on top: "5/7/1/#if" leaves 5 and "5/7/0/#if" leaves 7.
                push(c != 0 ? a : b);
            }
            // any other word: no effect
        } else {
            push(ReadReal(tok));
        }
        if (end == expression.size()) break;
    }
    if (bad || sp == 0) return "0";
    // The bottom value is the answer, not the last one pushed: "3/4" gives "3".
    return FormatNumber(stack[0]);
}

// ---------------------------------------------------------------- range check

bool CheckRange(const ModuleField& field, const std::string& text) {
    const double v = ReadReal(text);
    bool ok = true;
    // Limits are inclusive and may themselves be expressions or references. The maximum is tested
    // even when the minimum has failed, so contradictory limits can bring up two boxes.
    const std::string minText = FieldAttributeValue(field, AttributeCode::MINIMUM);
    if (!minText.empty() && ReadReal(minText) > v) {
        messageBox(std::string(kMinimumText) + kValueIsText + minText, kDataEntryErrorCaption,
                   BoxIcon::Warning);
        ok = false;
    }
    const std::string maxText = FieldAttributeValue(field, AttributeCode::MAXIMUM);
    if (!maxText.empty() && v > ReadReal(maxText)) {
        messageBox(std::string(kMaximumText) + kValueIsText + maxText, kDataEntryErrorCaption,
                   BoxIcon::Warning);
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------- counts

bool AdjustCount(int delta, bool tryOnly, ModuleField& countField) {
    if (countField.m_Flags & kFieldCountLocked) return false;
    // Counts are 16-bit: limits beyond that range are held to it.
    const std::string maxText = FieldAttributeValue(countField, AttributeCode::MAXIMUM);
    const std::string minText = FieldAttributeValue(countField, AttributeCode::MINIMUM);
    long max = maxText.empty() ? 32767 : long(ParseDecimal32(maxText));
    long min = minText.empty() ? -32768 : long(ParseDecimal32(minText));
    if (max > 32767) max = 32767;
    if (min < -32768) min = -32768;
    // The sum is formed in `long`, so 32767 + 1 is compared as 32768 and refused instead of
    // wrapping to a negative count.
    const long now = ParseDecimal16(countField.value()) + long(delta);
    if (now < min || now > max) return false;
    // With tryOnly the caller only learns whether the step would be allowed.
    if (!tryOnly) countField.ChangeText(std::to_string(now));
    return true;
}

namespace {

// Entry types that have a field in the module's list. AddRepetition steps over a list position for
// each such entry, so this must match how the list is built. The range test relies on the order of
// FieldType.
bool IsBuiltType(FieldType t) {
    return IsOutputType(t) || (t >= FieldType::ED_INT && t <= FieldType::ED_USER_OBJECT_TYPE);
}

bool HasDefaultValue(FieldType t) {
    return (t >= FieldType::ED_INT && t <= FieldType::ED_FLOAT) || t == FieldType::ED_CONTROL;
}

}  // namespace

// Inserts a repetition straight after the one `field` belongs to. To find the places, the
// operator's entries are replayed, groups included, while `pos` follows along the module's list.
// With two repetitions and `field` in the first, the count becomes 3, the new fields get index 2
// and the old second repetition becomes 3. Returns the first new field.
ModuleField* AddRepetition(ModuleField& field, std::vector<ModuleField*>* added, Module& module) {
    ModuleField* C = field.m_RepeatField;
    // A literal count (hidden repeat-count field) belongs to the operator's
    // description: its repetitions are fixed and cannot be added to.
    if (!C || (C->m_Flags & kFieldRepeatCount) || !module.m_Operator) return nullptr;
    // Raised before the walk, which reads the count from the same field and so runs through the
    // new repetition too. A refusal leaves the list untouched.
    if (!AdjustCount(+1, false, *C)) return nullptr;
    const int h = field.m_RepeatIndex;

    ModuleField* first = nullptr;
    const auto& entries = module.m_Operator->Entries();
    size_t pos = 0;  // walk position in the module's field list
    // open: inside a group; counted: the group's count field was found; ours: that field is C.
    bool open = false, counted = false, ours = false;
    size_t groupStart = 0;
    int count = 0, rep = 0;

    for (size_t i = 0; i < entries.size(); ++i) {
        const OperatorEntry& entry = *entries[i];
        const FieldType type = entry.Type();
        if (type == FieldType::OPERATOREND) break;
        if (type == FieldType::MULTIPLE) {
            open = true;
            counted = false;
            ours = false;
            groupStart = i;
            rep = 1;
            ModuleField* cf = nullptr;
            if (entry.FindField(AttributeCode::ACTION_SPECIFIER)) {
                const std::string specifier = entry.FieldText(AttributeCode::ACTION_SPECIFIER);
                if (!specifier.empty() && specifier[0] == '@') {
                    cf = FindFieldByAttribute(specifier.substr(1), AttributeCode::NAME, module);
                } else if (pos < module.FieldCount()) {
                    ModuleField* at = module.FieldAt(pos);
                    // A count given without `@` sits in a field of its own in the list, so `pos`
                    // must step over it or the later positions would be one off.
                    if (!at->m_Entry && (at->m_Flags & kFieldRepeatCount)) {
                        cf = at;
                        ++pos;
                    }
                }
            }
            if (cf) {
                counted = true;
                ours = cf == C;
                count = ParseDecimal16(cf->value());
            }
            continue;
        }
        if (type == FieldType::MULTIPLEEND) {
            if (!open) continue;
            if (counted && rep < count) {
                ++rep;
                // The loop's ++i then lands on the entry after MULTIPLE, so the group's set-up is
                // not run again and `rep` keeps its value.
                i = groupStart;
            } else {
                open = counted = ours = false;
            }
            continue;
        }
        if (!IsBuiltType(type)) continue;
        // Reached when the count is below 1: the group then has no fields in the list, and `pos`
        // must stay where it is.
        if (open && counted && rep > count) continue;

        if (open && ours && rep == h + 1) {
            auto nf = std::make_unique<ModuleField>(
                &entry, HasDefaultValue(type) ? DefaultValue(entry) : std::string());
            nf->m_RepeatIndex = int16_t(rep);
            nf->m_RepeatField = C;
            // The pointer is taken first, since the move leaves `nf` empty.
            ModuleField* raw = nf.get();
            module.InsertFieldAt(pos, std::move(nf));
            RecordAddField(module, *raw);
            if (added) added->push_back(raw);
            if (!first) first = raw;
            ++pos;
            continue;
        }
        // These fields belong to the repetitions behind the new one and move up by one; the old
        // index is recorded before it is overwritten.
        if (open && ours && rep > h + 1) {
            if (ModuleField* f = module.FieldAt(pos); f && f->m_RepeatIndex != rep) {
                RecordRepeatIndex(*f, f->m_RepeatIndex);
                f->m_RepeatIndex = int16_t(rep);
            }
        }
        ++pos;
    }
    module.m_LayoutDirty = 1;
    if (Module* top = TopModule(&module)) top->m_LayoutDirty = 1;
    return first;
}

// Removes the repetition `field` belongs to and closes the gap: with indexes 1, 2, 3 and `field`
// in 2, the fields of 2 go, those of 3 become 2, and the count drops from 3 to 2.
void DeleteRepetition(ModuleField& field, Module& module) {
    ModuleField* C = field.m_RepeatField;
    // A literal count belongs to the description, like in AddRepetition:
    // the plain form does not write it, so fewer repetitions would not
    // read back.
    if (!C || (C->m_Flags & kFieldRepeatCount)) return;
    const int k = field.m_RepeatIndex;
    // A copy, because TakeField removes fields from the module's list while the loop runs.
    const std::vector<ModuleField*> fields = module.fields();
    for (ModuleField* f : fields) {
        if (f->m_RepeatField != C) continue;
        if (f->m_RepeatIndex == k) {
            const int pos = module.FieldIndex(f);
            if (pos < 0) continue;
            // "DeleteField" comes before the disconnection, so undoing
            // puts the field back before its connection returns. A field
            // listed here but owned by an inner module goes back into that
            // module's list (the SuperModule lists it again from there).
            Module* owner = f->owner() ? f->owner() : &module;
            // The position must be found while the field is still listed, before TakeField below.
            const int ownPos = owner == &module ? pos : owner->FieldIndex(f);
            const StepClaim claim = ClaimDeleteField(*owner, ownPos);
            ChangeSource(*f, nullptr, nullptr);
            HandOver(claim, module.TakeField(f));
        } else if (f->m_RepeatIndex > k) {
            RecordRepeatIndex(*f, f->m_RepeatIndex);
            --f->m_RepeatIndex;
        }
    }
    // Lowered once, after the loop, however many fields the repetition had.
    C->ChangeText(std::to_string(ParseDecimal16(C->value()) - 1));
    module.m_LayoutDirty = 1;
    if (Module* top = TopModule(&module)) top->m_LayoutDirty = 1;
}

// ---------------------------------------------------------------- visibility

uint8_t GlobalVisibilityLevel() { return g_VisibilityLevel; }
void SetGlobalVisibilityLevel(uint8_t level) { g_VisibilityLevel = level; }

// A level equal to the global one is still visible; the always-hidden flag wins over the level.
bool IsFieldHidden(const ModuleField& field) {
    return (field.m_Flags & kFieldAlwaysHidden) || field.m_Level > g_VisibilityLevel;
}

// Sets the level relative to the global one, not to the field's own. With a global level of 3,
// `how` -1 gives 2, 0 gives 4, which hides the field, and other values give 3. The result is held
// to 0..255 to fit m_Level.
void RevealField(int how, ModuleField& field) {
    if (field.m_Flags & kFieldAlwaysHidden) return;
    RecordRevealField(field, field.m_Level);
    const int g = g_VisibilityLevel;
    int level = g;
    if (how == -1)
        level = g == 0 ? 0 : g - 1;
    else if (how == 0)
        level = g < 255 ? g + 1 : 255;
    field.m_Level = uint8_t(level);
    if (Module* top = TopModule(field.owner())) top->m_LayoutDirty = 1;
}

// ---------------------------------------------------------------- unique names

uint64_t NameSet::FirstFree(const std::string& prefix, uint64_t n, const ModuleField* self) {
    while (Taken(prefix + std::to_string(n), self)) ++n;
    return n;
}

// Several fields can share a name, so each folded name keeps a list of its holders.
ListNameSet::ListNameSet(const std::vector<ModuleField*>& fields) {
    for (const ModuleField* f : fields)
        if (f) m_ByName[FoldCase(f->value())].push_back(f);
}

// `self` does not block its own name, so a field whose name is already unique can keep it.
bool ListNameSet::Taken(const std::string& name, const ModuleField* self) const {
    auto it = m_ByName.find(FoldCase(name));
    if (it == m_ByName.end()) return false;
    for (const ModuleField* f : it->second)
        if (f != self) return true;
    return false;
}

// To be called after the text has changed: the new name is read from the field, and `oldName` only
// tells where it was listed.
void ListNameSet::Renamed(const ModuleField& field, const std::string& oldName, uint64_t) {
    auto it = m_ByName.find(FoldCase(oldName));
    if (it != m_ByName.end()) {
        auto& v = it->second;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == &field) {
                v.erase(v.begin() + long(i));
                break;
            }
    }
    m_ByName[FoldCase(field.value())].push_back(&field);
}

// Splits the instance name into a base and a number and counts up until the name is free. Without
// a separator "R7" gives "R" and 7 and, when another field holds R7, goes on to R8. With separator
// `_`, "amp_3" is cut to "amp" and tries "amp_", "amp_1", "amp_2".
void MakeUniqueName(Module& module, char separator, NameSet& names) {
    ModuleField* f = InstanceNameField(module);
    if (!f) return;
    std::string base = f->value();
    uint64_t n = 0;
    if (separator) {
        const size_t cut = base.find(separator);
        if (cut != std::string::npos) base.resize(cut);
    } else if (!base.empty()) {
        // The scan stops at the first character even when that is a digit: "123" splits into "1"
        // and 23.
        size_t i = base.size() - 1;
        while (i > 0 && base[i] >= '0' && base[i] <= '9') --i;
        const std::string digits = base.substr(i + 1);
        if (base[i] == '^') {
            // x^2: the digits after a `^` are part of the name (a power),
            // not a number to count on from.
        } else if (digits.size() > 18) {
            // Too long to count on in 64 bits: the digits stay part of the
            // name.
        } else {
            n = digits.empty() ? 0 : std::stoull(digits);
            // A `~` before the digits is dropped: "R~5" counts on from "R5".
            base = base[i] == '~' ? base.substr(0, i) : base.substr(0, i + 1);
        }
    }
    // Candidates: base (+ separator), then with n, n + 1, ... appended
    // (n from 1 when the name had no number) until one is free.
    std::string prefix = base;
    if (separator) prefix += separator;
    std::string candidate = prefix;
    // The name without a number is tried first; when "x^2" is in use, the next candidate is
    // "x^21".
    if (n == 0 && names.Taken(prefix, f)) n = 1;
    if (n != 0) candidate = prefix + std::to_string(names.FirstFree(prefix, n, f));
    const std::string old = f->value();
    // Taken before ChangeText, so that the name set is given the generation from before the
    // rename.
    const uint64_t gen = ModelGeneration();
    f->ChangeText(candidate);
    // The value is read back, so the set is told only of a name that really changed.
    if (f->value() != old) names.Renamed(*f, old, gen);
}

// The set lives for this one call. A caller naming many modules can keep one NameSet across calls
// instead, as Renamed keeps it up to date.
void MakeUniqueName(Module& module, char separator, const std::vector<ModuleField*>& names) {
    ListNameSet set(names);
    MakeUniqueName(module, separator, set);
}

}  // namespace morvelin
