// The keys of the commands: the command table's own as the default, the
// user's choices kept in the settings section [Keys] (one key per command
// id whose keys differ, its value the keys joined by '|', empty for none),
// the desktop habits in one step, and which keys two commands share.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace morvelin {

// Key texts in portable form ("Ctrl+S", "Ctrl+Shift+S", "Ins"), or the
// "<Name>" of a standard desktop key; the first is the one the menu shows.
using KeyList = std::vector<std::string>;

// "Ctrl+Z|Alt+Backspace" -> {"Ctrl+Z", "Alt+Backspace"}; blanks trimmed,
// empty parts dropped.
KeyList SplitKeys(const std::string& text);
std::string JoinKeys(const KeyList& keys);

// The keys the command table gives a command.
KeyList DefaultKeys(int id);

// One key given to more than one command.
struct KeyConflict {
    std::string key;
    std::vector<int> commands;  // in table order
};

class KeyBindings {
public:
    // Every command at its default.
    KeyBindings();

    // The commands whose keys can be set: every command of the table.
    static std::vector<int> Commands();

    const KeyList& Keys(int id) const;
    void Set(int id, const KeyList& keys);
    bool IsDefault(int id) const { return Keys(id) == DefaultKeys(id); }
    void ResetAll();
    // Save Ctrl+S, Send Ctrl+Shift+S, Select All Ctrl+A, Add Module Insert,
    // Zoom In/Out Ctrl++/Ctrl+-; the keys they take leave the commands
    // that had them, so nothing is given twice.
    void SetDesktopHabits();

    // Keys shared by two or more commands (compared without regard to case).
    std::vector<KeyConflict> Conflicts() const;

    // [Keys]: a command without a key there keeps its default.
    void Load();
    // Writes every command whose keys differ from the default and clears
    // the key of every command back at its default. Whether the file holds it.
    bool Save() const;

private:
    std::map<int, KeyList> m_Keys;
};

}  // namespace morvelin
