// A module: one instance of an operator of the module database, holding
// one field per field of the operator (repeated groups expanded), or a
// comment line (no operator, one field holding the comment text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/dbase/operator_field.h"
#include "core/program/module_field.h"
#include "core/program/rect16.h"
#include "core/undo/live_ref.h"

namespace morvelin {

class NdrDbase;
class NdrFile;
class ModuleList;
class NameSet;
class OperatorDesc;
class OperatorEntry;

// Statuses of BuildModule.
enum BuildStatus : int {
    kBuildNoOperatorEnd = 0,  // the description has no OPERATOREND entry
    kBuildNotFound = 1,       // operator not found
    kBuildDone = 2,           // built (also a comment line)
    kBuildHadOperator = 3,    // the module already had an operator
    kBuildTextEnded = 4,      // the text ended
};

inline constexpr const char* kInstanceNameField = "opstart_name";
inline constexpr const char* kNdrDbaseErrorCaption = "NdrDbase Error";
inline constexpr const char* kUnbalancedIterationText = "Unbalanced Iteration";
inline constexpr const char* kCannotFindIteratorText = "Can't find iterator";

class Module : public Persistent, public Trackable {
public:
    // An empty module (no operator, no fields); records "ModuleCreation".
    Module();
    // Deletes the fields it owns (m_Owned). Fields of other modules listed
    // here (a SuperModule lists its inner modules' fields) are left to
    // their owners.
    ~Module() override;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Plain modules come from a pool (core/program/object_pool.h); a
    // SuperModule, of another size, from the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The class name of the extended form; its items are written by
    // core/nodrel (ndx_module.h).
    const char* ClassName() const override { return "Module"; }

    // ---- virtual operations, in their order of meaning ----
    // 1. A copy (see Clone below for what it keeps).
    virtual std::unique_ptr<Module> Clone() const;
    // 2. (The module's line(s) in plain Nodrel text: WriteModuleText in
    //    core/nodrel/nodrel_writer.h.)
    // 3. A SuperModule takes the text as its name; a plain module ignores it.
    virtual void SetName(const std::string& name);
    // 4. The operator's name; empty for a comment line.
    virtual std::string TypeName() const;
    // 5. The number of inputs anywhere fed by a field of this module.
    virtual int UseCount() const;
    // 6.
    virtual bool IsSuperModule() const { return false; }
    // 7. This module when its instance name equals `name` (case ignored).
    virtual Module* MatchName(const std::string& name);
    // 8. Appends this module's instance-name field (a SuperModule: its own
    //    only with includeOwn, then its inner modules').
    virtual void CollectNameFields(std::vector<ModuleField*>& list, bool includeOwn);
    // 9. Makes the instance name unique against `names` (separator 0: none).
    //    A SuperModule also renames its inner modules (separator '~' when
    //    none is given).
    virtual void MakeUniqueName(NameSet& names, char separator);
    // 10. As MatchName; a SuperModule also searches inside.
    virtual Module* FindByName(const std::string& name);
    // 11. Hook applied to every field text written or shown.
    virtual void TransformText(std::string& text) const;
    // 12. Inserts `added` after `existing` and becomes its owner (a
    //     SuperModule: the inner module listing `existing` does). True when
    //     inserted; `added` is left with the caller when `existing` is not
    //     listed.
    virtual bool InsertFieldAfter(ModuleField* existing, std::unique_ptr<ModuleField>& added);
    // 13. Takes the field out of the list. Returns it when this module (a
    //     SuperModule: the inner module holding it) owned it, and the
    //     caller holds it from then on (an undo step, or it dies with the
    //     pointer); nullptr when it was owned elsewhere or not listed. The
    //     field keeps its owner, so an undo step can put it back.
    virtual std::unique_ptr<ModuleField> TakeField(ModuleField* field);
    // 14.
    virtual bool IsComment() const { return m_Operator == nullptr; }
    // 15. (Archive references: ExchangeReferences in core/nodrel/ndx_module.h.)
    // Appends this module and every module nested inside it.
    virtual void CollectModules(std::vector<Module*>& out);

    // ---- fields ----
    // The field list in order: the fields this module owns and, for a
    // SuperModule, the inner modules' fields it only refers to.
    const std::vector<ModuleField*>& fields() const { return m_Fields; }
    size_t FieldCount() const { return m_Fields.size(); }
    ModuleField* FieldAt(size_t i) const { return i < m_Fields.size() ? m_Fields[i] : nullptr; }
    // Position in the list, or -1.
    int FieldIndex(const ModuleField* field) const;
    // Appends (or inserts at `pos`) a field and becomes its owner.
    void AppendField(std::unique_ptr<ModuleField> field);
    void InsertFieldAt(size_t pos, std::unique_ptr<ModuleField> field);
    // Lists a field without owning it (a SuperModule's view of its inner
    // modules' fields).
    void ListField(ModuleField* field, size_t pos = SIZE_MAX);
    // Empties the list and hands over the fields this module owned; they
    // still name it as their owner (their uses are counted here) until
    // they die or another module adopts them.
    [[nodiscard]] std::vector<std::unique_ptr<ModuleField>> ReleaseFields();
    // Puts `field` at position i in place of the field there and becomes
    // its owner; returns the field it replaced when it owned that one.
    std::unique_ptr<ModuleField> ReplaceFieldAt(size_t i, std::unique_ptr<ModuleField> field);
    // Room for `count` fields, so that building a module grows its lists
    // once.
    void ReserveFields(size_t count);
    // Whether this module holds the field's memory.
    bool Owns(const ModuleField* field) const;

    // ---- members ----
    const OperatorDesc* m_Operator = nullptr;  // none: comment line
    uint16_t m_Marker = 0;
    Rect16 m_Box;
    Rect16 m_TextRect;
    uint16_t m_UseCount = 0;
    uint16_t m_Rows = 0;
    uint16_t m_LayoutDirty = 1;
    uint16_t m_HiddenCount = 0;
    Module* m_Parent = this;  // the SuperModule containing it; itself at top level

    // The list that holds (owns) this module, or none.
    ModuleList* container() const { return m_Container; }
    // Whether something owns the module: a list, or an undo step that
    // took it over.
    bool IsHeld() const { return m_Container != nullptr || m_HeldByStep; }
    void SetHeldByStep(bool held) { m_HeldByStep = held; }
    // Undo steps that may put this module back into a list count
    // themselves here, so a module taken out by undoing is kept for them.
    void AddStepRef() { ++m_StepRefs; }
    void ReleaseStepRef() {
        if (m_StepRefs) --m_StepRefs;
    }
    int StepRefs() const { return m_StepRefs; }
    // Fields that name this module as owner but are not in its list
    // (taken out by TakeField and held by an undo step); not owned here.
    const std::vector<ModuleField*>& detachedFields() const { return m_Detached; }

protected:
    // Copies what every copy of a module keeps of its own state: marker
    // word, box, text rectangle, rows and hidden count.
    void CopyStateTo(Module& copy) const;

    // The ordered list; never owns (see m_Owned).
    std::vector<ModuleField*> m_Fields;

    // Takes the field into m_Owned (owner := this) and returns it.
    ModuleField* Adopt(std::unique_ptr<ModuleField> field);
    // Moves the field out of m_Owned (nullptr when not owned here); it is
    // remembered in m_Detached while it names this module as owner.
    std::unique_ptr<ModuleField> Disown(ModuleField* field);

private:
    friend class ModuleField;
    friend class ModuleList;

    // Every field this module owns, in no particular order.
    std::vector<std::unique_ptr<ModuleField>> m_Owned;

    std::vector<ModuleField*> m_Detached;
    ModuleList* m_Container = nullptr;
    mutable size_t m_ListHint = 0;  // last known position in the container
    bool m_HeldByStep = false;
    int m_StepRefs = 0;
};

// A SuperModule lists the fields of the modules inside it: after a module's
// own field list changed, every SuperModule around it lists them again.
void RefreshEnclosingFieldLists(Module& module);

// ---- building ----
// Where BuildModule takes a module's values from when it reads a module
// instead of making a new one (the plain form's reader, core/nodrel).
class ModuleValues {
public:
    virtual ~ModuleValues() = default;
    // The next value; false when the text ended.
    virtual bool NextValue(std::string& value) = 0;
    // Called once every entry of the operator has its field.
    virtual void Finish(Module& module) = 0;
};
// Fills an empty module from the description of `operatorName` (a name
// beginning with ';' makes a comment line of the rest); with `values` the
// values are read from there, otherwise every field takes its default.
// Returns a BuildStatus.
int BuildModule(const NdrDbase& db, ModuleValues* values, const std::string& operatorName,
                Module& module);
// The default value of an entry: DEFAULT, else MINIMUM, when it reads as a
// real number other than 0; otherwise "0".
std::string DefaultValue(const OperatorEntry& entry);
// BuildModule without tokens, then SetInstanceName inside an undo group.
// Nullptr when the operator is not found or the module cannot be built.
std::unique_ptr<Module> NewModule(const std::string& operatorName, const char* instanceName,
                                  const NdrDbase& db);

// ---- values and connections ----
void ChangeText(ModuleField& field, const std::string& text);
// At most one of source and text may be given.
void ChangeSource(ModuleField& field, ModuleField* source, const char* text);
void SetSource(ModuleField& field, ModuleField* source, bool force, NdrFile& program);
void ConnectNulls(Module& module, NdrFile& program);
// Every input of the module (and of the modules inside it) that has
// neither a source nor a value becomes an unconnected input of its kind: a
// signal or user-object input takes the head's null output, a control
// input its entry's default value (a value within its limits). Returns
// how many there were.
int CompleteEmptyInputs(Module& module, NdrFile& program);
bool IsNullName(const std::string& text);
bool IsNullSource(const ModuleField& field);

// ---- names ----
// The field whose attribute text (repeat index filled in) equals `name`,
// case ignored: code 0 finds a field by name, 11 an output by its tag.
ModuleField* FindFieldByAttribute(const std::string& name, AttributeCode code,
                                  const Module& module);
bool SetFieldByName(const std::string& name, const std::string& text, AttributeCode code,
                    Module& module);
std::string FieldValueByName(const std::string& name, AttributeCode code, const Module& module);
ModuleField* InstanceNameField(const Module& module);
std::string InstanceName(const Module& module);
void SetInstanceName(Module& module, const std::string& name);
std::string QualifiedName(const Module& module);
Module* TopModule(Module* module);
const Module* TopModule(const Module* module);

}  // namespace morvelin
