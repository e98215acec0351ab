// SuperModules: user-made modules that contain other modules.
//
// In a program a SuperModule behaves like one module: it has a type name
// (its own name), an instance name, a box and connectors. Its field list
// holds first its own instance-name field (which it owns), then every field
// of every inner module in inner-module order (which the inner modules
// own): those are its connectors. Inner modules' parents are the
// SuperModule, and their boxes are offsets from the SuperModule's own box.
// A nested SuperModule's instance-name field is always hidden.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/nodrel/group_form.h"
#include "core/program/module.h"
#include "core/program/module_list.h"
#include "core/supermod/substitution.h"

namespace morvelin {

class NdrDbase;
class NdrFile;
class OperatorEntry;

inline constexpr const char* kNewSuperModName = "new_SUPERMOD";
// Undo step names.
inline constexpr const char* kSModuleAddModulesStep = "SModule::AddModules";
inline constexpr const char* kSModuleBreakApartStep = "SModule::BreakApart";
// Names of the failure boxes (caption "Out of Memory").
inline constexpr const char* kSModuleCopyText = "SModule::Copy";
inline constexpr const char* kSModuleBuildText = "SModule::BuildFromNodrel";

class SModule : public Module {
public:
    SModule();
    // Deletes the inner modules; its own list only refers to their fields.
    ~SModule() override;

    // The class name of the extended form; its items are written by
    // StoreSModule / LoadSModule (smodule_form.cpp).
    const char* ClassName() const override { return "SModule"; }

    // ---- Module operations ----
    // A deep copy: see CloneSModule.
    std::unique_ptr<Module> Clone() const override;
    void SetName(const std::string& name) override { m_Name = name; }
    std::string TypeName() const override { return m_Name; }
    // Uses from outside: inputs fed by inner fields, minus those inside.
    int UseCount() const override;
    bool IsSuperModule() const override { return true; }
    // Asks the inner modules; its own instance name is not compared.
    Module* MatchName(const std::string& name) override;
    void CollectNameFields(std::vector<ModuleField*>& list, bool includeOwn) override;
    // Its own name, then each inner module's ("~" when no separator).
    void MakeUniqueName(morvelin::NameSet& names, char separator) override;
    // Its own instance name first, then the inner modules'.
    Module* FindByName(const std::string& name) override;
    // The string substitutions; replacements pass through the enclosing
    // SuperModule's substitutions.
    void TransformText(std::string& text) const override;
    bool InsertFieldAfter(ModuleField* existing, std::unique_ptr<ModuleField>& added) override;
    std::unique_ptr<ModuleField> TakeField(ModuleField* field) override;
    bool IsComment() const override { return false; }
    void CollectModules(std::vector<Module*>& out) override;

    // ---- model operations ----
    // Takes the modules in: comment lines are dropped (deleted), the others
    // become inner modules with their instance names always hidden. The
    // name becomes upper case; the instance name (or the name) lower case.
    // Boxes are made relative to the smallest inner left and top; without
    // keepPlace the SuperModule's own box goes there. Records
    // "SModule::AddModules". `adjustBoxes` false keeps every inner box as
    // it is (a stored SuperModule read back, a copy).
    void AddModules(const std::string& name, std::vector<std::unique_ptr<Module>> modules,
                    const char* instanceName, bool keepPlace, bool adjustBoxes = true);
    // Hands the inner modules back (in order) at program coordinates, with
    // their instance names shown again; the SuperModule is left empty.
    // Records "SModule::BreakApart".
    void BreakApart(std::vector<std::unique_ptr<Module>>& out);
    // A deep copy that keeps internal connections and loses external ones;
    // nullptr (after the "SModule::Copy" box) when an inner copy fails.
    std::unique_ptr<SModule> CloneSModule() const;
    // Hides every field that only serves the inside.
    void HideInternals(bool clearOutside, bool keepVisible);

    // ---- contents ----
    const ModuleList& inner() const { return m_Inner; }
    size_t InnerCount() const { return m_Inner.Count(); }
    Module* InnerAt(size_t i) const { return m_Inner.At(i); }
    // The instance-name field (first of the field list), or nullptr.
    ModuleField* NameField() const;
    const OperatorEntry* NameEntry() const { return m_NameEntry.get(); }
    // Lists its own instance-name field and the inner modules' fields
    // again (after an inner module's list changed).
    void RebuildFieldList();
    // Whether the module is this SuperModule or nested in it.
    bool Encloses(const Module* module) const;

    // ---- members ----
    std::string m_Name;
    std::string m_Description;
    Substitutions m_Subs;
    float m_ZoomRatio = -1.0f;

private:
    friend void LoadSModule(SModule& smod, ObjectArchive& ar);
    friend class SModuleAddModulesStep;
    friend class SModuleBreakApartStep;
    std::unique_ptr<SModule> CloneUnchecked() const;
    // Makes the instance-name entry and field and puts the field first.
    void MakeNameField(const std::string& instanceName);
    void DropNameField();
    // Takes an inner module in (parent, fields listed, name hidden).
    void TakeInner(std::unique_ptr<Module> module);
    // The inner module of this SuperModule that holds `module` (itself or
    // nested deeper), or nullptr.
    Module* ChildHolding(const Module* module) const;

    ModuleList m_Inner;
    std::unique_ptr<OperatorEntry> m_NameEntry;
};

// The SuperModule built from a program file: its modules (without head and
// tail) with their internals hidden, or the file's only SuperModule.
// nullptr when the file cannot be read or holds no modules.
std::unique_ptr<SModule> BuildFromFile(const std::string& path, const NdrDbase& db);

// Writes a new program holding a copy of the SuperModule after its head to
// `path`, in the form the extension selects. The program's title is
// `title`, or the file name without folder and extension when empty.
bool SaveAsProgram(const SModule& smod, const NdrDbase& db, const std::string& path,
                   const std::string& title = std::string());
// The program SaveAsProgram writes, made in `program` (of the database the
// file is for) and titled `name`.
bool MakeSuperModuleProgram(const SModule& smod, const std::string& name, NdrFile& program);

// The extended form's items of a SuperModule (smodule_form.cpp).
void StoreSModule(const SModule& smod, ObjectArchive& ar);
void LoadSModule(SModule& smod, ObjectArchive& ar);
// Installs the SuperModule's Nodrel forms (the group line, the "SModule"
// class of the extended form, its references) into the reader and the
// writer. Done before main in every program linking core_supermod;
// repeating it is harmless.
void RegisterSuperModuleForms();

}  // namespace morvelin
