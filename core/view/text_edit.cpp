/*
 * Applies two kinds of edit to a program, a value typed into a field and modules dropped onto
 * another module, so that each can be undone. Both functions settle refusals and edits with
 * nothing to do first, and only then make the history current and change the program.
 * CommitFieldEdit ends in a single ChangeText, while MoveModulesOnto wraps its removals and
 * insertions in one group, so one Undo covers the whole move.
 */
#include "view/text_edit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "program/field_attributes.h"
#include "program/module.h"
#include "program/ndr_file.h"
#include "ui/ui.h"
#include "undo/undo.h"
#include "view/module_selection.h"

namespace morvelin {

namespace {

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Makes `group` the current undo group for its lifetime.
class CurrentHistory {
public:
    // A null group leaves the current one in place, so steps still go there, unlike HistoryScope,
    // where null stops recording.
    explicit CurrentHistory(UndoGroup* group) : m_Previous(CurrentUndoGroup()) {
        if (group) SetCurrentUndoGroup(group);
    }
    ~CurrentHistory() { SetCurrentUndoGroup(m_Previous.get()); }

private:
    LiveRef<UndoGroup> m_Previous;
};

}  // namespace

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
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    const char* begin = t.c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an ERANGE left by an earlier call would refuse a good
    // number.
    errno = 0;
    if (field.Type() == FieldType::ED_INT || field.Type() == FieldType::ED_LONG) {
        const long long v = std::strtoll(begin, &end, 10);
        (void)v;
        // The end test refuses trailing text: "12x" stops at the x, and "1e3" is no integer. The
        // field's own limits are left to CheckRange.
        return end && *end == '\0' && errno != ERANGE;
    }
    const double v = std::strtod(begin, &end);
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    // strtod also reads hexadecimal, "inf" and "nan": only decimal digits here.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return false;
    return true;
}

EditResult CommitFieldEdit(NdrFile& program, ModuleField& field, const std::string& shownText,
                           const std::string& typed, UndoGroup* history) {
    if (typed == shownText) return EditResult::Unchanged;
    if (!program.InstanceNameIsFree(field, typed)) {
        messageBox(typed, kNameInUseCaption, BoxIcon::Warning, BoxButtons::Ok);
        return EditResult::Refused;
    }
    std::string value = typed;
    if (IsNumericField(field)) {
        if (!IsNumberFor(field, typed)) {
            messageBox(typed, kBadNumberCaption, BoxIcon::Warning, BoxButtons::Ok);
            return EditResult::Refused;
        }
        value = trimmed(typed);
        if (!CheckRange(field, value)) return EditResult::Refused;
    }
    CurrentHistory current(history);
    ChangeText(field, value);
    return EditResult::Applied;
}

MoveResult MoveModulesOnto(NdrFile& program, ModuleSelection& selection, Module* target,
                           UndoGroup* history) {
    if (!target) return MoveResult::Nothing;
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
        // With A, B, tail and B moving, the search skips B and stops at A, so B goes back in after
        // A.
        for (int i = program.IndexOf(target) - 1; i >= 0 && !after; --i) {
            Module* m = program.At(static_cast<size_t>(i));
            if (std::find(moving.begin(), moving.end(), m) == moving.end()) after = m;
        }
    }
    // Leaving before the group opens keeps an empty step out of the history.
    if (!after || moving.empty()) return MoveResult::Nothing;

    CurrentHistory current(history);
    ScopedUndoGroup group(kMoveModulesGroup);
    std::vector<std::unique_ptr<Module>> taken = program.TakeModules(moving);
    for (auto& m : taken) {
        Module* raw = m.get();
        // Each module added becomes the anchor for the next, which keeps their order: A and B
        // dropped on D give D, A, B, where a fixed anchor would give D, B, A.
        if (program.AddModule(m, after, false)) after = raw;
    }
    // Without this commit the group's destructor would discard the recorded steps, and the move
    // could not be undone.
    group.commit(history);
    return MoveResult::Moved;
}

}  // namespace morvelin
