// The editing commands of the program views, without a window. Each
// command has one entry point the view calls and, where its menu item can
// be disabled, a separate query for the menu state. Every box goes
// through the Ui service; every change is recorded for Undo.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/edit/edit_context.h"

namespace morvelin {

class Module;
class ModuleField;
class OperatorDesc;

// Box texts and captions.
inline constexpr const char* kAdviceCaption = "Advice";
inline constexpr const char* kOnlyNumberedText = "Can only do this on numbered connectors";
inline constexpr const char* kSelectModuleFirstText = "Must select an existing module first";
inline constexpr const char* kNoFieldSelectedText = "No field selected";
inline constexpr const char* kNoMoreRepeatsText = "Cannot add any more repeating fields";
inline constexpr const char* kOnlyRepeatText = "Cannot delete only repeating field";
inline constexpr const char* kCannotFindCaption = "Cannot find";
inline constexpr const char* kExternalConnectionText = "Cannot hide this external connection";
inline constexpr const char* kSorryCaption = "Sorry..";
// Undo group names.
inline constexpr const char* kAddModuleGroup = "Add Module";
inline constexpr const char* kDeleteModulesGroup = "Delete Modules";
inline constexpr const char* kAddIteratedFieldGroup = "AddIteratedField";
inline constexpr const char* kDeleteIteratedFieldGroup = "DeleteIteratedField";
inline constexpr const char* kRevealAllGroup = "Reveal All Fields";
inline constexpr const char* kHideRevealGroup = "Hide/Reveal Fields";
inline constexpr const char* kSetProgramNameGroup = "Set title,author";
// Menu texts that change with the state.
inline constexpr const char* kShowFieldText = "Show Field\tAlt+H";
inline constexpr const char* kHideFieldText = "Hide Field\tAlt+H";
inline constexpr const char* kShowAllFieldsText = "Show All Fields";
// The comment line Add comment inserts.
inline constexpr const char* kNewCommentText = ";comment";
// Fields of the head and tail modules that hold the title and the author.
inline constexpr const char* kAuthorField = "opstart_name";
inline constexpr const char* kConstantOperator = "C_CONSTANT";
inline constexpr const char* kConstantValueField = "value";

// ---- Add Module (32773) ----
// Makes one new module, or nullptr (the Add Operator dialog's choice).
using ModuleFactory = std::function<std::unique_ptr<Module>()>;
// Where new modules go: after the last selected module, or after the last
// module before the tail when nothing is selected; never after the tail.
Module* InsertionPoint(const EditContext& ctx);
// The module's values (a SuperModule's inner ones too) that lie outside
// their limits or are no numbers, one line each ("flt freq = 0: below the
// minimum 20"), as the command-line check reports them; empty when none.
std::string StoredValuesText(const Module& module);
inline constexpr const char* kStoredValuesText = "Values outside their limits:\r\n";
// Inserts `count` modules made by `create` after the insertion point in
// the group "Add Module" and selects the last. The number inserted.
int AddModules(EditContext& ctx, const ModuleFactory& create, int count);

// ---- Ctrl+A (32794) ----
enum class CtrlAResult { Done, RunAddModule };
// Adds a repeat, or shows the advice box (Done); RunAddModule when the
// caller is to run Add Module (the Add Operator dialog, then AddModules).
CtrlAResult CtrlA(EditContext& ctx);

// ---- Delete Module (32774) and the Delete key (4) ----
bool CanDeleteModule(const EditContext& ctx);
// The number of modules deleted (the head and the tail never are).
int DeleteSelectedModules(EditContext& ctx);
void DeleteKey(EditContext& ctx);

// ---- comments (32775, 32852, 32776) ----
Module* AddComment(EditContext& ctx);
int RemoveAllComments(EditContext& ctx);

// ---- Find (F2, 32778) and Find next (F3, 32779) ----
bool CanFind(const EditContext& ctx);
bool CanFindNext(const EditContext& ctx);
// On a hit the field is selected and the line the view should show at its
// top is returned (four lines above the hit, or 0); after the last module
// the "Cannot find" box is shown and the search ends.
std::optional<int> Find(EditContext& ctx);
std::optional<int> FindNext(EditContext& ctx);

// ---- repeated fields (32780, 32781) ----
bool CanAddRepeatingField(const EditContext& ctx);
bool CanDeleteRepeatingField(const EditContext& ctx);
// The first new field, or nullptr (after the box).
ModuleField* AddRepeatingField(EditContext& ctx);
bool DeleteRepeatingField(EditContext& ctx);

// ---- Select All (32815) ----
void SelectAllModules(EditContext& ctx);

// ---- Hide Field / Show Field / Show All Fields (32809, 32800) ----
bool CanHideField(const EditContext& ctx);
std::string HideFieldMenuText(const EditContext& ctx);
// 32809: the connection toggle with a selected field, otherwise every
// field of the selected modules is shown.
void HideField(EditContext& ctx);
// 32800: toggles the selected field's connection. False when nothing was
// changed (no field, or the box was shown).
bool ToggleConnection(EditContext& ctx);
void RevealAllFields(EditContext& ctx);

// ---- Set title,author (32839) ----
struct ProgramName {
    std::string title;
    std::string author;
};
ProgramName GetProgramName(const NdrFile& program);
void SetProgramName(EditContext& ctx, const ProgramName& name);

// ---- remove C_CONSTANTs (32843) ----
int RemoveConstants(EditContext& ctx);

// ---- High / Normal Samp Rates (32853 / 32854) ----
bool CanChooseSampleRates(const NdrDbase& db);
bool HighSampleRates();
void SetHighSampleRates(bool high);

// ---- Undo (57643) and Undo Tree (32835) ----
// Every one of them works on the document's history (ctx.history()); the
// modified state follows the history by itself.
bool CanUndo(const EditContext& ctx);
// "Undo " + the newest command's name + "\tCtl+Z"; empty with no history.
std::string UndoMenuText(const EditContext& ctx);
// Undoes the newest command, all of it.
void UndoLast(EditContext& ctx);
// ---- Redo ----
// Whether the history holds a command undone last.
bool CanRedo(const EditContext& ctx);
// "Redo " + the name of the command Redo would do; empty with no history.
std::string RedoMenuText(const EditContext& ctx);
// Does the command undone last again.
void RedoLast(EditContext& ctx);
// The Dump of the history at depth 0.
std::string UndoTreeText(const EditContext& ctx);

// ---- helpers the other commands share ----
// Whether the field is numeric or text (ED_INT, ED_LONG, ED_FIXED,
// ED_FLOAT, ED_STRING).
bool IsValueField(const ModuleField& field);
// Whether the field belongs to a repeated group that has a count field.
bool FieldRepeats(const ModuleField& field);

}  // namespace morvelin
