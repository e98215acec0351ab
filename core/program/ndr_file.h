// One program: the modules between a head module (the program's own
// inputs, outputs and title) and a tail module (its author).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/program/module_list.h"
#include "core/program/name_table.h"
#include "core/settings/setting_names.h"

namespace morvelin {

class NdrDbase;

inline constexpr const char* kTailOperator = "TAIL";
inline constexpr const char* kTitleField = "obj_desription";
inline constexpr const char* kTagField = "obj_tag";
inline constexpr const char* kNullField = "null";
inline constexpr const char* kNullObjectField = "nullobj";
inline constexpr const char* kCannotFindSignalText = "Cannot find signal: ";
inline constexpr const char* kLoadingNodrelCaption = "Loading Nodrel";
inline constexpr const char* kOutOfMemoryCaption = "Out of Memory";
inline constexpr int kIoPositionCount = 64;

// How a program is shown, as stored in [Views] mode. Other stored values
// are kept as they are; the text view draws nothing in them.
enum class ViewMode : uint16_t {
    kNodrel = 0,   // "as Nodrel": one text line per module
    kGraphic = 2,  // boxes and wires
};

class NdrFile;
// "as Nodrel": stores Nodrel mode in the settings, for the programs made
// later, and gives it to `program` when there is one. True when the
// program's mode changed.
bool SwitchToNodrelMode(NdrFile* program);

// The view mode a program takes while [Views] mode is absent: 0 (text)
// unless the editor shows programs in its graphic view, which sets 2.
void SetDefaultViewMode(uint16_t mode);
uint16_t DefaultViewMode();

// A module whose type name begins with "HEAD" (case ignored).
bool IsHeadModule(const Module& module);

class NdrFile : public ModuleList {
public:
    // An empty program bound to the database (not owned); the view mode
    // comes from the settings. Reading a file is the Nodrel reader's job.
    explicit NdrFile(const NdrDbase& db);
    ~NdrFile() override;

    const char* ClassName() const override { return "NdrFile"; }

    // Makes the program new: head "adc", tail "tail", inputs completed,
    // title set, zoom 1.0.
    bool LoadNew(const std::string& title);
    void Clear();
    void FindHeadTail();
    Module* FindNextOfType(const std::string& typeName, bool restart);

    std::string Title() const;
    void SetTitle(const std::string& text);
    std::string Author() const;
    void SetAuthor(const std::string& text);

    // The first module whose FindByName answers (the found module itself,
    // which may be nested in a SuperModule).
    Module* FindModule(const std::string& name);
    bool InstanceNameIsFree(const ModuleField& field, const std::string& text);
    void MakeNameUnique(Module& module, char separator);
    // Every instance-name field of the program (CollectNameFields).
    std::vector<ModuleField*> NameFields();

    // Adds each module in order, each after the one before (the first after
    // `after`), in the group "NdrFile::AddModules". Modules that could not
    // be added stay in `modules`; the added ones are taken out of it.
    void AddModules(std::vector<std::unique_ptr<Module>>& modules, Module* after, bool place);
    // Inserts after `after` and takes the module; false, leaving the module
    // with the caller, when `after` is not in the program.
    bool AddModule(std::unique_ptr<Module>& module, Module* after, bool place);
    void DeleteModule(Module* module);
    void DeleteModules(const std::vector<Module*>& modules);
    // Takes the modules out without touching connections; the removed
    // modules are owned by their undo steps (or deleted when nothing
    // records), so callers that move modules use TakeModules instead.
    void RemoveModules(const std::vector<Module*>& modules);
    // Removes each module (recording "RemoveModule") and hands it back.
    std::vector<std::unique_ptr<Module>> TakeModules(const std::vector<Module*>& modules);
    void DisconnectFrom(Module* module, bool force);
    // Connects every input whose value names an output ("name-tag") to it;
    // with `report`, each one left unresolved gets a box, is marked and
    // turns the program to Nodrel mode. Returns how many are left.
    // Reading a file resolves through ResolveConnections
    // (core/nodrel/head_upgrade.h), which also upgrades the head.
    int LinkTextConnections(bool report);

    // ---- members ----
    const NdrDbase& database() const { return *m_Dbase; }
    // Binds the program to another database (not owned), as reading a
    // program against a given database does.
    void SetDatabase(const NdrDbase& db) { m_Dbase = &db; }
    std::string m_Path;
    Module* m_Head = nullptr;
    Module* m_Tail = nullptr;
    ModuleField* m_NullField = nullptr;
    ModuleField* m_NullObjField = nullptr;
    uint16_t m_FileVersion = 0;
    // Inputs the file held with neither source nor value (ReadProgramFile).
    int m_EmptyInputsRead = 0;
    float m_ZoomRatio = -1.0f;
    uint16_t m_ShowFlags = 0xFFFF;
    std::array<int16_t, kIoPositionCount> m_IoPositions;

    ViewMode GetViewMode() const { return m_ViewMode; }
    void SetViewMode(ViewMode mode) { m_ViewMode = mode; }
    // Whether the text view draws the program: in Nodrel mode, and in
    // graphic mode too while this build has no graphic view (the stored
    // mode is kept).
    bool ShownAsText() const {
        return m_ViewMode == ViewMode::kNodrel || m_ViewMode == ViewMode::kGraphic;
    }
    // Sets the zoom ratio, show flags and I/O positions to their defaults.
    void ResetViewDefaults();

protected:
    void Taken(Module& module) override;

private:
    ViewMode m_ViewMode = ViewMode::kNodrel;
    class NameIndex;
    friend class NameIndex;
    // Case-folded instance name -> the fields holding it, and the first
    // top-level position whose module answers it. Rebuilt when the model
    // changed since it was built, except by the renames MakeNameUnique
    // makes itself, which it applies as it goes.
    void RefreshNameIndex();
    int FirstModuleNamed(std::string_view name) const;

    const NdrDbase* m_Dbase;
    size_t m_SearchPos = 0;
    uint16_t m_SearchCount = 0;

    NameTable m_Names;
    // By top-level position: the module is a plain one and the first to
    // hold its instance name (so a reference to that name is to it).
    // Empty when renames were applied to the index since it was built.
    std::vector<bool> m_FirstHolder;
    // Case-folded prefix -> a run [first, end) of numbers n for which
    // prefix + n is known to be taken; forgotten when a name is freed.
    std::unordered_map<std::string, std::pair<uint64_t, uint64_t>> m_TakenRuns;
    uint64_t m_IndexGen = UINT64_MAX;
    // The null fields the last completion of every input used: an input
    // left empty for want of a null field is completed once the program has
    // one (a walk over the whole program when they change).
    const ModuleField* m_CompletedNull = nullptr;
    const ModuleField* m_CompletedNullObj = nullptr;
};

// Grows whenever any field value or field list changes anywhere; name
// indexes compare it with the value they were built at.
uint64_t ModelGeneration();
void TouchModel();
// The inputs that may be unconnected with an empty value, wherever they
// are: a field is noted whenever its source or value changes, when it is
// listed in a module, and with its module when the module is put in a
// program; a note of a field that is connected or holds a value takes it
// off. DisconnectFrom completes the noted inputs of its program, so it
// costs what changed rather than the whole program.
void NoteInputState(const ModuleField& field);
void NoteModuleInputs(const Module& module);
// Takes the field off (it is about to die).
void ForgetInputState(ModuleField& field);
// How many inputs are noted (for tests).
size_t NotedInputCount();

}  // namespace morvelin
