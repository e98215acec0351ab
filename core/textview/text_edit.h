// The text view's changes to a program: committing the in-place value
// editor and moving modules by dragging them onto another module.
#pragma once

#include <string>

namespace morvelin {

class Module;
class ModuleField;
class ModuleSelection;
class NdrFile;
class UndoGroup;

inline constexpr const char* kNameInUseCaption = "This name is already in use";
inline constexpr const char* kBadNumberCaption = "Bad numeric value";
inline constexpr const char* kMoveModulesGroup = "Move Modules";
inline constexpr const char* kMoveToItselfText = "Cannot move module to itself";
inline constexpr const char* kExternalCaption = "External Connections";
inline constexpr const char* kExternalText =
    "This input is connected to\na source outside this SuperModule\nand cannot be edited from "
    "inside it.";
inline constexpr const char* kUseAddRepeatingText = "Use Add Repeating Field to change this";
inline constexpr const char* kHelpfulCaption = "Helpful Message";

// Whether a typed text is a number for a field of that numeric type:
// ED_INT and ED_LONG take whole numbers, ED_FIXED and ED_FLOAT any
// decimal number; blanks around the number are allowed.
bool IsNumberFor(const ModuleField& field, const std::string& text);
bool IsNumericField(const ModuleField& field);
// The reason line of the "Bad numeric value" box: the kind of number the
// field takes and its limits as evaluated now ("A whole number is needed,
// from 1 to 8").
std::string NumberNeeded(const ModuleField& field);

// What is wrong with the value a numeric field holds, checked as a typed
// value is: "" when nothing, otherwise "not a number", "below the minimum
// LIMIT" or "above the maximum LIMIT" (the limit as evaluated for the
// current channel limit and sample-rate mode). A control input that no
// output feeds is checked against its limits too. Other fields: "".
std::string StoredValueProblem(const ModuleField& field);

// Whether the field is the text of a comment line (a comment module's
// field without a description).
bool IsCommentText(const ModuleField& field);
// The text the in-place editor starts with: a comment as it stands in the
// file (";" and its text), any other field its value.
std::string FieldEditText(const ModuleField& field);

enum class EditResult {
    Unchanged,  // the text equals the value shown when editing began
    Applied,    // the field took the value (step "ChangeText")
    Refused     // a check failed; its box was shown, the field kept its value
};

// Commits the in-place editor: the name check, then for numeric fields
// the number and range checks, then the recorded change into `history`
// (the document's undo history). A comment takes the typed text without
// its leading ";" (the line's own, which writing puts back).
EditResult CommitFieldEdit(NdrFile& program, ModuleField& field, const std::string& shownText,
                           const std::string& typed, UndoGroup* history);

enum class MoveResult {
    Moved,
    ToItself,  // the target is selected with other modules; the box was shown
    Nothing
};

// Moves the selected modules, in selection order, after `target` (group
// "Move Modules" recorded into `history`). Dropping onto the tail module
// puts them before it, so the program still ends with its tail.
MoveResult MoveModulesOnto(NdrFile& program, ModuleSelection& selection, Module* target,
                           UndoGroup* history);

}  // namespace morvelin
