// The editing commands of the program views.
#include "core/edit/edit_commands.h"

#include <algorithm>

#include "core/dbase/ndr_dbase.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/textview/module_selection.h"
#include "core/textview/text_edit.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

void plainBox(const char* text, const char* caption = "") {
    messageBox(text, caption, BoxIcon::Warning, BoxButtons::Ok);
}

// Whether `module` is `outer` or nested inside it.
bool Inside(const Module* module, const Module* outer) {
    // Climbs the parent chain from `module`. A module that is its own parent ends the walk at
    // once, and the limit of 256 steps ends it for longer loops; in both cases the answer is
    // false. A null `module` also gives false.
    for (int i = 0; module && i < 256; ++i) {
        if (module == outer) return true;
        if (module->m_Parent == module) return false;
        module = module->m_Parent;
    }
    return false;
}

// The module before the tail, or the last module when there is no tail.
Module* LastBeforeTail(NdrFile& p) {
    // Gives null for an empty program, which InsertionPoint passes on and AddModules takes as a
    // reason to add nothing. With a head, two modules and a tail (count 4), At(2) is the second
    // module.
    if (p.Empty()) return nullptr;
    Module* last = p.Last();
    if (last == p.m_Tail && p.Count() > 1) return p.At(p.Count() - 2);
    return last;
}

// Modules never go after the tail: an insertion point at the tail moves to
// the module before it.
Module* NotAfterTail(NdrFile& p, Module* m) {
    if (m && m == p.m_Tail) {
        const int pos = p.IndexOf(m);
        if (pos > 0) return p.At(size_t(pos - 1));
    }
    return m;
}

// Shared by the menu checks and by the commands themselves, so an enabled item and the command
// behind it apply the same test. `delta` is +1 for one more repetition and -1 for one fewer. A
// field without a count field is refused before the count is looked at.
bool CountMayChange(const ModuleField& field, int delta) {
    ModuleField* count = field.m_RepeatField;
    // A literal count belongs to the description: it cannot change.
    if (!count || (count->m_Flags & kFieldRepeatCount)) return false;
    return AdjustCount(delta, true, *count);
}

}  // namespace

// The clipboard code relies on this too: a selected field can be copied or pasted into only when
// its type is listed here. A type added to the list becomes open to both.
bool IsValueField(const ModuleField& field) {
    switch (field.Type()) {
    case FieldType::ED_INT:
    case FieldType::ED_LONG:
    case FieldType::ED_FIXED:
    case FieldType::ED_FLOAT:
    case FieldType::ED_STRING: return true;
    default: return false;
    }
}

// A repeated field points to the field that holds its repeat count. The count field itself is
// recognised the other way round, by a nonzero m_Users.
bool FieldRepeats(const ModuleField& field) { return field.m_RepeatField != nullptr; }

// ---------------------------------------------------------------- Add Module

Module* InsertionPoint(const EditContext& ctx) {
    // Searches the selection from its end, so new modules go after the last selected one that is
    // in the program's own list. Entries that are not in that list are passed over. With no usable
    // entry the place is the end of the program, before the tail. The result is null for an empty
    // program, so callers must check it.
    NdrFile& p = ctx.program();
    const std::vector<Module*> sel = ctx.selection.Modules();
    Module* at = nullptr;
    for (auto it = sel.rbegin(); it != sel.rend() && !at; ++it)
        if (p.Contains(*it)) at = *it;
    if (!at) at = LastBeforeTail(p);
    return NotAfterTail(p, at);
}

// Builds one line per bad value, in the form "instance field = value: problem", with a line break
// between lines but none at the end. An empty result means that no field reported a problem, and
// AddModules uses that to decide whether to show its box.
std::string StoredValuesText(const Module& module) {
    std::string out;
    for (const ModuleField* f : module.fields()) {
        const std::string problem = StoredValueProblem(*f);
        if (problem.empty()) continue;
        // The name comes from the field's own owner, which may differ from `module`, so that the
        // message points at the module where the value stands.
        const Module* owner = f->owner() ? f->owner() : &module;
        out += (out.empty() ? "" : "\r\n") + InstanceName(*owner) + " " +
               FieldAttribute(*f, AttributeCode::NAME) + " = " + f->value() + ": " + problem;
    }
    return out;
}

// Returns how many modules went in, which may be fewer than `count`: a factory call that gives
// nothing, or an insertion that is refused, is skipped and the loop goes on. All insertions share
// one undo group, so a single Undo takes them back together.
int AddModules(EditContext& ctx, const ModuleFactory& create, int count) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    Module* at = InsertionPoint(ctx);
    if (!at || !create || count <= 0) return 0;
    Module* firstSelected = ctx.selection.First();
    ScopedUndoGroup group(kAddModuleGroup);
    std::vector<Module*> added;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Module> m = create();
        if (!m) continue;
        p.MakeNameUnique(*m, 0);
        // The plain pointer is taken before AddModule, which receives the owning pointer by
        // reference and may empty it.
        Module* raw = m.get();
        if (!p.AddModule(m, at, true)) continue;
        // Moving the insertion point on keeps the modules in the order they were made: three new
        // modules after X give X, 1, 2, 3. Inserting each after X would give X, 3, 2, 1.
        at = raw;
        added.push_back(raw);
    }
    if (added.empty()) return 0;  // the group is discarded
    if (ctx.placer) ctx.placer->PlaceAdded(p, added, false);
    // A library component may hold values outside their limits: said as a
    // typed value's would be, once (the modules added are made alike).
    if (const std::string bad = StoredValuesText(*added.front()); !bad.empty())
        messageBox(std::string(kStoredValuesText) + bad, kDataEntryErrorCaption, BoxIcon::Warning);
    Module* last = added.back();
    p.DisconnectFrom(p.Contains(firstSelected) ? firstSelected : nullptr, false);
    ctx.selection.SelectModule(last, 0);
    group.commit();
    return int(added.size());
}

// Ctrl+A depends on the selection. With a field selected in a program of more than two modules it
// adds a repetition, or explains why it cannot. Otherwise a selected module makes the caller run
// Add Module, which the result asks for; it is not started here.
CtrlAResult CtrlA(EditContext& ctx) {
    NdrFile& p = ctx.program();
    const size_t n = p.Count();
    if (ModuleField* f = ctx.selection.SelectedField(); f && n > 2) {
        if (FieldRepeats(*f))
            AddRepeatingField(ctx);
        else
            plainBox(kOnlyNumberedText, kAdviceCaption);
        return CtrlAResult::Done;
    }
    // A program of two modules with a head has its head selected here, so the check below succeeds
    // and Add Module can start without the user selecting anything first.
    if (n == 2 && p.m_Head) ctx.selection.SelectModule(p.m_Head, 0);
    if (ctx.selection.Count() > 0) return CtrlAResult::RunAddModule;
    plainBox(kSelectModuleFirstText, kAdviceCaption);
    return CtrlAResult::Done;
}

// ---------------------------------------------------------------- Delete

bool CanDeleteModule(const EditContext& ctx) {
    Module* first = ctx.selection.First();
    if (!first) return false;
    // A comment may be deleted even while one of its fields is selected; for other modules a
    // selected field rules deletion out, and DeleteKey then tries the repeated field instead.
    return ctx.selection.SelectedField() == nullptr || first->IsComment();
}

int DeleteSelectedModules(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    // The list is filled before the selection is cleared, because it is read from the selection.
    // Head and tail are left out, so selecting the whole program and deleting keeps both.
    std::vector<Module*> list;
    for (Module* m : ctx.selection.Modules())
        if (p.Contains(m) && m != p.m_Head && m != p.m_Tail) list.push_back(m);
    ctx.selection.Clear();
    if (list.empty()) return 0;  // nothing that may be deleted: nothing recorded
    p.DeleteModules(list);
    return int(list.size());
}

void DeleteKey(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    if (CanDeleteModule(ctx)) {
        DeleteSelectedModules(ctx);
        return;
    }
    if (ModuleField* f = ctx.selection.SelectedField(); f && FieldRepeats(*f))
        DeleteRepeatingField(ctx);
}

// ---------------------------------------------------------------- comments

Module* AddComment(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    Module* at = ctx.selection.First();
    // The first selected module may not be in the program's own list, and there may be no
    // selection at all; the comment then goes by the first module. An empty program leaves no
    // place, and the result is null.
    if (!p.Contains(at)) at = p.First();
    at = NotAfterTail(p, at);
    if (!at) return nullptr;
    std::unique_ptr<Module> c;
    {
        // The insertion is the one recorded step: Undo takes the comment
        // out at once.
        SuppressUndo quiet;
        c = NewModule(kNewCommentText, nullptr, ctx.db);
    }
    if (!c) return nullptr;
    Module* raw = c.get();
    if (!p.AddModule(c, at, false)) return nullptr;
    return raw;
}

int RemoveAllComments(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    // The comments are collected first because DeleteModule changes the list that the loop above
    // it walks.
    std::vector<Module*> comments;
    for (const auto& m : p.modules())
        if (m->IsComment()) comments.push_back(m.get());
    for (Module* m : comments) {
        // The selection must not keep a pointer to a module that is about to be deleted.
        if (ctx.selection.Contains(m)) ctx.selection.Clear();
        p.DeleteModule(m);
    }
    return int(comments.size());
}

// ---------------------------------------------------------------- Find

bool CanFind(const EditContext& ctx) { return ctx.selection.First() != nullptr; }

bool CanFindNext(const EditContext& ctx) { return ctx.search && ctx.search->pending; }

// Starts a new search and runs it up to its first hit. With a connected field selected, the search
// is for the module that feeds it; otherwise it is for the first selected module. When nothing is
// selected, the state of an earlier search stays as it was.
std::optional<int> Find(EditContext& ctx) {
    if (!ctx.search || !CanFind(ctx)) return std::nullopt;
    FindState& s = *ctx.search;
    Module* target = ctx.selection.First();
    if (ModuleField* f = ctx.selection.SelectedField(); f && f->source() && f->source()->owner())
        target = f->source()->owner();
    s.target = target;
    s.next = ctx.program().First();
    s.atEnd = ctx.program().Empty();
    s.lineCount = 0;
    s.pending = true;
    return FindNext(ctx);
}

// Gives the line to scroll to, or nothing when the search is over. The position is kept in the
// search state as a reference to the next module, so a call goes on after the last hit.
// CanFindNext has checked that `ctx.search` is set, which makes the dereference below valid.
std::optional<int> FindNext(EditContext& ctx) {
    if (!CanFindNext(ctx)) return std::nullopt;
    FindState& s = *ctx.search;
    NdrFile& p = ctx.program();
    Module* target = s.target.get();
    if (!target) {  // the module searched for is gone
        s.pending = false;
        return std::nullopt;
    }
    const std::string fullName = QualifiedName(*target);
    // A position whose module was deleted meanwhile ends the search.
    int pos = s.atEnd ? -1 : p.IndexOf(s.next.get());
    while (pos >= 0 && size_t(pos) < p.Count()) {
        Module* m = p.At(size_t(pos));
        ++pos;
        // The next position is stored before the fields are examined, so a hit can return at once
        // and the next call starts with the following module. A module with several matching
        // fields therefore gives one hit. After a hit in the last module, atEnd makes the next
        // call report that nothing more was found.
        s.next = p.At(size_t(pos));
        s.atEnd = size_t(pos) >= p.Count();
        const int line = s.lineCount;
        // Every module passed counts, so the line of a later hit is right
        // after earlier hits too.
        ++s.lineCount;
        for (ModuleField* f : m->fields()) {
            // A module's own name is not a reference to it.
            if (f->m_Entry && EqualsIgnoreCase(f->m_Entry->Name(), kInstanceNameField)) continue;
            const ModuleField* src = f->source();
            // A field matches in two ways: its source lies in the target or in a module nested
            // there, or its text equals the target's full name regardless of case. The second
            // catches references held as text without a connection.
            const bool fromTarget = src && src->owner() && Inside(src->owner(), target);
            if (fromTarget || (!f->value().empty() && EqualsIgnoreCase(f->value(), fullName))) {
                ctx.selection.SelectField(f);
                return line < 4 ? 0 : line - 4;
            }
        }
    }
    // Ends the search for good: Find Next stays disabled until Find is run again.
    s.pending = false;
    s.next = LiveRef<Module>();
    messageBox(fullName, kCannotFindCaption, BoxIcon::Warning, BoxButtons::Ok);
    return std::nullopt;
}

// ---------------------------------------------------------------- repeated fields

bool CanAddRepeatingField(const EditContext& ctx) {
    const ModuleField* f = ctx.selection.SelectedField();
    return f && CountMayChange(*f, +1);
}

bool CanDeleteRepeatingField(const EditContext& ctx) {
    const ModuleField* f = ctx.selection.SelectedField();
    return f && CountMayChange(*f, -1);
}

// Returns the first field of the new repetition, now selected, or null after a message. The undo
// group lives inside the inner block, so when AddRepetition fails the group is dropped before the
// box below appears.
ModuleField* AddRepeatingField(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    ModuleField* field = ctx.selection.SelectedField();
    if (!field) {
        plainBox(kNoFieldSelectedText);
        return nullptr;
    }
    Module* owner = field->owner();
    ModuleField* first = nullptr;
    if (owner && CountMayChange(*field, +1)) {
        ScopedUndoGroup group(kAddIteratedFieldGroup);
        std::vector<ModuleField*> added;
        first = AddRepetition(*field, &added, *owner);
        if (first) {
            ctx.selection.SelectField(first);
            for (ModuleField* f : added)
                if (f->IsInput()) SetSource(*f, nullptr, true, ctx.program());
            group.commit();
            return first;
        }
    }
    plainBox(kNoMoreRepeatsText);
    return nullptr;
}

bool DeleteRepeatingField(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    ModuleField* field = ctx.selection.SelectedField();
    Module* owner = field ? field->owner() : nullptr;
    ModuleField* count = field ? field->m_RepeatField : nullptr;
    // At least one repetition has to stay: a count of 3 may drop to 2, but a count of 1 is
    // refused. The checks stand before the undo group, so a refusal records nothing.
    if (!owner || !count || !CountMayChange(*field, -1) || ParseDecimal16(count->value()) <= 1) {
        plainBox(kOnlyRepeatText);
        return false;
    }
    ScopedUndoGroup group(kDeleteIteratedFieldGroup);
    DeleteRepetition(*field, *owner);
    // Inputs that took their signal from a removed output go back to
    // their default source.
    ctx.program().DisconnectFrom(TopModule(owner), false);
    // The selected field may have been among those removed, so neither it nor the selection is
    // used after DeleteRepetition.
    ctx.selection.Clear();
    group.commit();
    return true;
}

// ---------------------------------------------------------------- Select All

void SelectAllModules(EditContext& ctx) { ctx.selection.SelectAll(&ctx.program()); }

// ---------------------------------------------------------------- hiding fields

bool CanHideField(const EditContext& ctx) {
    if (!ctx.selection.First()) return false;
    const ModuleField* f = ctx.selection.SelectedField();
    return !(f && (f->m_Flags & kFieldOutsideConnected));
}

// Must agree with HideField: with no field selected the command reveals all fields of the selected
// modules, otherwise it toggles the selected field. A field counts as hidden when its level is
// above the global one; at level 2 under a global level of 1 the text offers to show it.
std::string HideFieldMenuText(const EditContext& ctx) {
    const ModuleField* f = ctx.selection.SelectedField();
    if (!f) return kShowAllFieldsText;
    return f->m_Level > GlobalVisibilityLevel() ? kShowFieldText : kHideFieldText;
}

void HideField(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    if (ctx.selection.SelectedField())
        ToggleConnection(ctx);
    else
        RevealAllFields(ctx);
}

void RevealAllFields(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    const std::vector<Module*> mods = ctx.selection.Modules();
    if (mods.empty()) return;
    ScopedUndoGroup group(kRevealAllGroup);
    const uint8_t level = GlobalVisibilityLevel();
    // Fields shown already keep their level: raising a plainly visible
    // field to this level would hide it outside a SuperModule window.
    bool changed = false;
    for (Module* m : mods)
        for (ModuleField* f : m->fields())
            if (f->m_Level > level && !(f->m_Flags & kFieldAlwaysHidden)) {
                RevealField(1, *f);
                changed = true;
            }
    if (!changed) return;  // nothing to show: nothing recorded, nothing modified
    group.commit();
}

// Works on a whole connection: the output and the inputs it feeds change together, whichever end
// is selected. An output feeding three inputs of this program makes four fields. An input without
// a real source is its own starting point.
bool ToggleConnection(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    ModuleField* sel = ctx.selection.SelectedField();
    if (!sel) return false;
    NdrFile& p = ctx.program();
    ModuleField* start = sel;
    if (sel->IsInput() && !IsNullSource(*sel)) start = sel->source();
    std::vector<ModuleField*> fields{start};
    for (ModuleField* d : start->dependents()) {
        const Module* top = TopModule(d->owner());
        if (top && p.Contains(top) && d->IsInput()) fields.push_back(d);
    }
    const int level = GlobalVisibilityLevel();
    // At level 0 both ends must lie in the same top-level module. The test covers the whole list
    // before any field is changed, so a refusal leaves the connection as it was.
    if (level == 0) {
        const Module* mine = TopModule(sel->owner());
        for (const ModuleField* f : fields)
            if (TopModule(f->owner()) != mine) {
                messageBox(kExternalConnectionText, kSorryCaption, BoxIcon::Warning,
                           BoxButtons::Ok);
                return false;
            }
    }
    ScopedUndoGroup group(kHideRevealGroup);
    for (ModuleField* f : fields) {
        if (f->m_Flags & kFieldAlwaysHidden) continue;
        // At level 0 the fields are passed on with 0. At other levels a field exactly at the
        // global level gets -1 and the rest get 1, so with level 1 a field at 1 gets -1 and a
        // field at 2 gets 1.
        if (level == 0)
            RevealField(0, *f);
        else
            RevealField(f->m_Level == level ? -1 : 1, *f);
    }
    ctx.selection.Clear();
    group.commit();
    return true;
}

// ---------------------------------------------------------------- title and author

ProgramName GetProgramName(const NdrFile& program) {
    // The title is kept in the head and the author in the tail. A program lacking one of them
    // leaves that string empty, and SetProgramName skips the same part.
    ProgramName n;
    if (program.m_Head)
        n.title = FieldValueByName(kTitleField, AttributeCode::NAME, *program.m_Head);
    if (program.m_Tail)
        n.author = FieldValueByName(kAuthorField, AttributeCode::NAME, *program.m_Tail);
    return n;
}

void SetProgramName(EditContext& ctx, const ProgramName& name) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    // Title and author come from one dialog: one Undo takes both back.
    ScopedUndoGroup group(kSetProgramNameGroup);
    if (p.m_Head) SetFieldByName(kTitleField, name.title, AttributeCode::NAME, *p.m_Head);
    if (p.m_Tail) SetFieldByName(kAuthorField, name.author, AttributeCode::NAME, *p.m_Tail);
    group.commit();
}

// ---------------------------------------------------------------- constants

int RemoveConstants(EditContext& ctx) {
    HistoryScope scope(ctx.history());
    NdrFile& p = ctx.program();
    int removed = 0;
    // Runs from the end so that a deletion shifts only positions already visited. The test lowers
    // `i` after comparing it, so a count of 3 visits 2, 1, 0, and an empty program visits nothing.
    for (size_t i = p.Count(); i-- > 0;) {
        Module* m = p.At(i);
        if (!m || !EqualsIgnoreCase(m->TypeName(), kConstantOperator)) continue;
        const ModuleField* value =
            FindFieldByAttribute(kConstantValueField, AttributeCode::NAME, *m);
        if (!value) continue;
        // The text is copied because it is needed while the inputs are being moved off the
        // constant.
        const std::string text = value->value();
        // Every input fed by any field of the constant takes its value. A
        // constant without a value gives its inputs their default ("0"):
        // an input holding nothing cannot be written as a module line.
        for (ModuleField* out : m->fields()) {
            // Takes the front input until none is left, because detaching an input shortens the
            // list being read; an ordinary loop over it would skip entries or use a stale
            // position. The size must fall on each round, for example 3, 2, 1, or the loop stops.
            for (size_t left = out->dependents().size(); left > 0;) {
                ModuleField* input = out->dependents().front();
                if (text.empty())
                    SetSource(*input, nullptr, true, p);
                else
                    ChangeSource(*input, nullptr, text.c_str());
                // An input that does not come off is left to the deletion.
                if (out->dependents().size() >= left) break;
                left = out->dependents().size();
            }
        }
        if (ctx.selection.Contains(m)) ctx.selection.Clear();
        p.DeleteModule(m);
        ++removed;
    }
    // After any removal the selection is cleared, even if it pointed to another module. If nothing
    // was removed, it stays.
    if (removed) ctx.selection.Clear();
    return removed;
}

// ---------------------------------------------------------------- sample rates

bool CanChooseSampleRates(const NdrDbase& db) {
    return !EqualsIgnoreCase(db.HeadOperatorName(), kHeadOperator);
}

// The mode belongs to no single program: it is read and set without a context. A nonzero mode
// reads as high, and the setter stores 1 or 0.
bool HighSampleRates() { return SampleMode() != 0; }

void SetHighSampleRates(bool high) { SetSampleMode(high ? 1 : 0); }

// ---------------------------------------------------------------- Undo

bool CanUndo(const EditContext& ctx) {
    const UndoGroup* g = ctx.history();
    return g && g->HasSteps();
}

std::string UndoMenuText(const EditContext& ctx) {
    const UndoGroup* g = ctx.history();
    return g ? g->MenuText() : std::string();
}

void UndoLast(EditContext& ctx) {
    UndoSteps(1, ctx.history());
    // Undo may take out the very modules or fields that are selected, so the selection is dropped;
    // RedoLast does the same after a redo.
    ctx.selection.Clear();
}

bool CanRedo(const EditContext& ctx) {
    const UndoGroup* g = ctx.history();
    return g && g->HasRedo();
}

std::string RedoMenuText(const EditContext& ctx) {
    const UndoGroup* g = ctx.history();
    return g ? g->RedoMenuText() : std::string();
}

void RedoLast(EditContext& ctx) {
    UndoGroup* g = ctx.history();
    // Without a history or a step to redo, the selection is left alone.
    if (!g || !g->HasRedo()) return;
    RedoSteps(1, g);
    ctx.selection.Clear();
}

std::string UndoTreeText(const EditContext& ctx) {
    std::string out;
    if (const UndoGroup* g = ctx.history()) g->Dump(out, 0);
    return out;
}

}  // namespace morvelin
