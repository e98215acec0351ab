/*
 * Turns a text typed into the in-place editor, or a drag of selected modules, into a recorded
 * change of the program. FieldEditText gives the text an edit starts from, and CommitFieldEdit
 * expects that same text back as shownText to tell whether anything was typed. Both changing
 * functions run their checks first and open a HistoryScope once these have passed.
 * StoredValueProblem puts values already in the program through the same number test, without
 * showing a box.
 */
#include "core/textview/text_edit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string NumberNeeded(const ModuleField& field) {
    const bool whole = field.Type() == FieldType::ED_INT || field.Type() == FieldType::ED_LONG;
    std::string need = whole ? "A whole number is needed" : "A number is needed";
    const std::string lo = FieldAttributeValue(field, AttributeCode::MINIMUM);
    const std::string hi = FieldAttributeValue(field, AttributeCode::MAXIMUM);
    if (!lo.empty() && !hi.empty())
        need += ", from " + lo + " to " + hi;
    else if (!lo.empty())
        need += ", at least " + lo;
    else if (!hi.empty())
        need += ", at most " + hi;
    return need;
}

bool IsNumericField(const ModuleField& field) {
    switch (field.Type()) {
    case FieldType::ED_INT:
    case FieldType::ED_LONG:
    case FieldType::ED_FIXED:
    case FieldType::ED_FLOAT: return true;
    default: return false;
    }
}

bool IsNumberFor(const ModuleField& field, const std::string& text) {
    std::string t = trimmed(text);
    // One leading '+' is allowed (not followed by a sign of its own).
    if (!t.empty() && t.front() == '+') {
        // from_chars takes no leading '+', so the sign is dropped here. Without the next test
        // "+-5" would pass as -5; "++5" fails later on its second '+'.
        t.erase(0, 1);
        if (!t.empty() && t.front() == '-') return false;
    }
    if (t.empty()) return false;
    // from_chars reads the same whatever locale the application runs in
    // (strtod would want a decimal comma in some).
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    if (field.Type() == FieldType::ED_INT || field.Type() == FieldType::ED_LONG) {
        long long v = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, v, 10);
        // The whole text must be used up: "12.5" stops at the point and fails. A number too large
        // for long long sets ec and fails too.
        return ec == std::errc() && ptr == end;
    }
    // Decimal digits, point, sign and exponent only: no "inf" or "nan".
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(v);
}

std::string StoredValueProblem(const ModuleField& field) {
    if (field.Type() == FieldType::ED_CONTROL) {
        // A control input holds a number of its own only when nothing
        // feeds it; any other text names a source.
        if (field.source() || !IsNumberFor(field, field.value())) return std::string();
    } else if (!IsNumericField(field)) {
        return std::string();
    } else if (!IsNumberFor(field, field.value())) {
        return "not a number";
    }
    // The text has passed IsNumberFor by now. Both comparisons below are strict, so a value equal
    // to a limit is accepted, and an empty limit means no check on that side.
    const double v = ReadReal(trimmed(field.value()));
    const std::string minText = FieldAttributeValue(field, AttributeCode::MINIMUM);
    if (!minText.empty() && ReadReal(minText) > v) return "below the minimum " + minText;
    const std::string maxText = FieldAttributeValue(field, AttributeCode::MAXIMUM);
    if (!maxText.empty() && v > ReadReal(maxText)) return "above the maximum " + maxText;
    return std::string();
}

bool IsCommentText(const ModuleField& field) {
    const Module* m = field.owner();
    return !field.m_Entry && m && m->IsComment() && !m->IsSuperModule();
}

std::string FieldEditText(const ModuleField& field) {
    return IsCommentText(field) ? ";" + field.value() : field.value();
}

EditResult CommitFieldEdit(NdrFile& program, ModuleField& field, const std::string& shownText,
                           const std::string& typed, UndoGroup* history) {
    // An editor closed without typing ends here, before the checks, so a stored value that would
    // fail them raises no box.
    if (typed == shownText) return EditResult::Unchanged;
    if (IsCommentText(field)) {
        std::string value = typed;
        // Just one ';' goes, so ";;a" is stored as ";a". The next test is still needed: "abc"
        // typed over ";abc" is the same comment and must not record a change.
        if (!value.empty() && value.front() == ';') value.erase(0, 1);
        if (value == field.value()) return EditResult::Unchanged;
        HistoryScope current(history ? history : CurrentUndoGroup());
        ChangeText(field, value);
        return EditResult::Applied;
    }
    if (!program.InstanceNameIsFree(field, typed)) {
        messageBox(typed, kNameInUseCaption, BoxIcon::Warning, BoxButtons::Ok);
        return EditResult::Refused;
    }
    std::string value = typed;
    if (IsNumericField(field)) {
        if (!IsNumberFor(field, typed)) {
            detailBox(typed, kBadNumberCaption, NumberNeeded(field), BoxIcon::Warning,
                      BoxButtons::Ok);
            return EditResult::Refused;
        }
        // Blanks pass IsNumberFor but are not stored: " 5 " goes into the field as "5". Other
        // fields keep theirs.
        value = trimmed(typed);
        if (!CheckRange(field, value)) return EditResult::Refused;
    }
    HistoryScope current(history ? history : CurrentUndoGroup());
    ChangeText(field, value);
    return EditResult::Applied;
}

MoveResult MoveModulesOnto(NdrFile& program, ModuleSelection& selection, Module* target,
                           UndoGroup* history) {
    if (!target) return MoveResult::Nothing;
    // A target inside the selection returns from this branch, so further down the target is never
    // among the modules taken out and stays valid as the place to insert after.
    if (selection.Contains(target)) {
        if (selection.Count() > 1) {
            messageBox(kMoveToItselfText, std::string(), BoxIcon::Warning, BoxButtons::Ok);
            return MoveResult::ToItself;
        }
        return MoveResult::Nothing;
    }
    if (!program.Contains(target)) return MoveResult::Nothing;
    std::vector<Module*> moving;
    for (Module* m : selection.Modules())
        if (m != program.m_Head && m != program.m_Tail && program.Contains(m)) moving.push_back(m);
    Module* after = target;
    if (target == program.m_Tail) {
        // Before the tail: after the nearest module above it that stays.
        after = nullptr;
        // Modules on the move cannot be the anchor, because they are taken out first. With head,
        // A, B, tail and B dropped on the tail, the search passes over B and settles on A.
        for (int i = program.IndexOf(target) - 1; i >= 0 && !after; --i) {
            Module* m = program.At(static_cast<size_t>(i));
            if (std::find(moving.begin(), moving.end(), m) == moving.end()) after = m;
        }
    }
    if (!after || moving.empty()) return MoveResult::Nothing;

    HistoryScope current(history ? history : CurrentUndoGroup());
    ScopedUndoGroup group(kMoveModulesGroup);
    std::vector<std::unique_ptr<Module>> taken = program.TakeModules(moving);
    for (auto& m : taken) {
        // The raw pointer is read first, since AddModule is given the owning pointer itself and
        // may empty it. Each placed module becomes the anchor for the next: moving A, B after T
        // gives T, A, B, where a fixed anchor would give T, B, A.
        Module* raw = m.get();
        if (program.AddModule(m, after, false)) after = raw;
    }
    group.commit(history);
    return MoveResult::Moved;
}

}  // namespace morvelin
