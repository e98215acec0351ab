// The rules of the Add Operator dialog and of the Edit Input Connection
// dialog, without a window: what the lists hold, what is selected, when OK
// is allowed and what OK does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/settings/setting_names.h"

namespace morvelin {

class LibraryIndex;
class Module;
class ModuleField;
class NdrDbase;
class NdrFile;
class OperatorDesc;

inline constexpr const char* kSystemGroup = "SYSTEM";
inline constexpr const char* kNewInstanceName = "instname";

// Add Operator: the groups (operator classes, sorted, letter case ignored,
// then the library's groups) and the operators of the selected group
// (sorted) or its library components, with the remembered group and
// operator indexes.
class OpChoice {
public:
    // Reads [Quentara] emode and [OpDialog] lastGroup / lastOp and fills
    // the lists; the groups of `library` follow the operator classes.
    explicit OpChoice(const NdrDbase& db, const LibraryIndex* library = nullptr);

    const std::vector<std::string>& Groups() const { return m_Groups; }
    // Whether the group at `index` is one of the library's.
    bool IsLibraryGroup(int index) const {
        return index >= m_ClassCount && size_t(index) < m_Groups.size();
    }
    // The operators of a database group (empty for a library group).
    const std::vector<const OperatorDesc*>& Operators() const { return m_Operators; }
    // The record positions of a library group's components (empty for a
    // database group).
    const std::vector<size_t>& Components() const { return m_Components; }
    // What the second list shows: operator names or component names.
    std::vector<std::string> OperatorNames() const;
    // The selected indexes (-1 when the list is empty or the remembered
    // index lies outside it).
    int SelectedGroup() const;
    int SelectedOperator() const;

    // A new group selection: when it differs from the remembered one the
    // operator index goes back to 0. Refills the operator list.
    void SelectGroup(int index);
    void SelectOperator(int index) { m_LastOp = index; }

    // The search field: with a text, the second list holds the operators
    // whose name or description and the library components whose name
    // holds it (letter case ignored), whatever group is selected: the
    // operators sorted, then the components sorted. The empty text gives
    // the selected group's list back.
    void SetFilter(const std::string& text);
    const std::string& Filter() const { return m_Filter; }
    // OK: remembers the operator index, writes both indexes to the
    // settings and returns the chosen operator (nullptr when none, or when
    // a library group is selected: see ChosenComponent).
    const OperatorDesc* Accept(int operatorIndex);
    // (A choice from a search is not remembered: the indexes are the
    // group's.)
    // After Accept on a library group or a component found by a search: the chosen component's
    // record position; -1 otherwise.
    int ChosenComponent() const { return m_Chosen; }

    const NdrDbase& database() const { return m_Db; }

private:
    void fillOperators();

    const NdrDbase& m_Db;
    const LibraryIndex* m_Library;
    std::vector<std::string> m_Groups;
    int m_ClassCount = 0;  // the operator classes come first
    std::vector<const OperatorDesc*> m_Operators;
    std::vector<size_t> m_Components;
    int m_LastGroup = 0;
    int m_LastOp = 0;
    int m_Chosen = -1;
    std::string m_Filter;
};

// Create-module: a new module of the operator with its instance name set
// to the type in lower case (a recorded change); nullptr when it cannot be
// built. Uniqueness is established when it is inserted.
std::unique_ptr<Module> CreateOperatorModule(const OperatorDesc* op, const NdrDbase& db);

// Edit Input Connection.
enum InputKind : int { kInputOther = 0, kInputControl = 1, kInputSignal = 2, kInputUserObj = 4 };
inline constexpr const char* kNumericEntry = "<numeric>";

class InputChoice {
public:
    struct Source {
        std::string name;          // the module's full name, or "<numeric>"
        Module* module = nullptr;  // null for "<numeric>"
    };
    struct Output {
        std::string tag;  // CONNECT_TAG with the repeat index
        ModuleField* field = nullptr;
    };

    // Fills the source list for the input and selects the current source
    // and output.
    InputChoice(NdrFile& program, ModuleField& field);

    int Kind() const { return m_Kind; }
    // "Editing " + "Control" / "Signal" / "User Object" / "unknown" + " input".
    std::string Caption() const;
    const std::vector<Source>& Sources() const { return m_Sources; }
    const std::vector<Output>& Outputs() const { return m_Outputs; }
    int SelectedSource() const { return m_Source; }
    int SelectedOutput() const { return m_Output; }

    // A new source selection: refills the outputs, selects the first and
    // sets which controls show.
    void SelectSource(int index);
    void SelectOutput(int index) {
        m_Output = index >= 0 && size_t(index) < m_Outputs.size() ? index : -1;
    }
    // Typing in the value box.
    void SetValueText(const std::string& text);

    const std::string& ValueText() const { return m_Value; }
    const std::string& MinimumText() const { return m_Min; }
    const std::string& MaximumText() const { return m_Max; }
    bool ShowOutputs() const { return m_ShowOutputs; }
    bool ShowValue() const { return !m_ShowOutputs; }
    bool ShowMinimum() const { return !m_ShowOutputs && !m_Min.empty(); }
    bool ShowMaximum() const { return !m_ShowOutputs && !m_Max.empty(); }
    bool OkEnabled() const { return m_Ok; }

    // OK: sets the field's value (with "<numeric>") or connects it to the
    // selected output; clears its unresolved flag. False (nothing changed)
    // while OK is not allowed.
    bool Accept();

private:
    NdrFile& m_Program;
    ModuleField& m_Field;
    int m_Kind = kInputOther;
    std::vector<Source> m_Sources;
    std::vector<Output> m_Outputs;
    int m_Source = -1;
    int m_Output = -1;
    std::string m_Value, m_Min, m_Max;
    bool m_ShowOutputs = true;
    bool m_Ok = false;
};

// Whether the text reads entirely as a decimal number (blanks around it
// allowed).
bool IsNumberText(const std::string& text);
// The text without the blanks and tabs around it.
std::string TrimBlanks(const std::string& text);

}  // namespace morvelin
