/*
 * Keeps a key list per command id in m_Keys, filled from the command table and then overlaid with
 * the stored texts. In the table and the settings the keys are one '|'-joined string, in memory a
 * list, and SplitKeys and JoinKeys convert between the two. Load starts again from the defaults,
 * so changes not yet saved are lost; edits reach the settings only through Save.
 */
#include "core/commands/key_bindings.h"

#include <algorithm>
#include <cctype>

#include "core/commands/commands.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"

namespace morvelin {

namespace {

// The casts matter: isspace is undefined for negative char values, which non-ASCII bytes can be. A
// text of blanks gives an empty string.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Folded(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A value no user writes: the key is absent.
constexpr const char* kAbsent = "\x01";

}  // namespace

KeyList SplitKeys(const std::string& text) {
    KeyList out;
    size_t from = 0;
    for (;;) {
        // "Alt++" names the plus key: a '|' only separates.
        const size_t bar = text.find('|', from);
        // With no further '|' the length is npos, which takes the rest of the text. "Ctrl+Z||Ins"
        // gives Ctrl+Z, an empty part that is dropped, and Ins.
        const std::string part =
            Trim(text.substr(from, bar == std::string::npos ? bar : bar - from));
        if (!part.empty()) out.push_back(part);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return out;
}

// An empty list gives an empty string, and SplitKeys turns that back into an empty list. A command
// stored with no keys thus stays different from one with no setting.
std::string JoinKeys(const KeyList& keys) {
    std::string out;
    for (const std::string& k : keys) {
        if (!out.empty()) out += '|';
        out += k;
    }
    return out;
}

KeyList DefaultKeys(int id) {
    const CommandInfo* c = FindCommand(id);
    return c && c->keys ? SplitKeys(c->keys) : KeyList{};
}

KeyBindings::KeyBindings() { ResetAll(); }

// Rows flagged kCmdHidden are left out, so they get no default entry, are not loaded or saved, and
// take no part in Conflicts.
std::vector<int> KeyBindings::Commands() {
    std::vector<int> ids;
    for (const CommandInfo& c : CommandTable())
        if (!(c.flags & kCmdHidden)) ids.push_back(c.id);
    return ids;
}

// The reference can point into m_Keys, so it must not be used after ResetAll or Load, which clear
// the map.
const KeyList& KeyBindings::Keys(int id) const {
    static const KeyList none;
    auto it = m_Keys.find(id);
    return it == m_Keys.end() ? none : it->second;
}

void KeyBindings::Set(int id, const KeyList& keys) {
    if (FindCommand(id)) m_Keys[id] = keys;
}

void KeyBindings::ResetAll() {
    m_Keys.clear();
    for (int id : Commands()) m_Keys[id] = DefaultKeys(id);
}

void KeyBindings::SetDesktopHabits() {
    const std::pair<int, KeyList> habits[] = {
        {cmd::kFileSave, {"Ctrl+S"}},         {cmd::kMidiSend, {"Ctrl+Shift+S"}},
        {cmd::kSelectAll, {"Ctrl+A"}},        {cmd::kAddModule, {"Ins"}},
        {cmd::kZoomIn, {"Ctrl++", "Ctrl+="}}, {cmd::kZoomOut, {"Ctrl+-"}},
    };
    for (const auto& habit : habits) {
        // (Named, not bound: lambdas may not capture structured bindings
        // in every compiler the project builds with.)
        const int id = habit.first;
        const KeyList& keys = habit.second;
        for (auto& [other, list] : m_Keys) {
            if (other == id) continue;
            // Removes only the keys being taken: a command holding Ctrl+S and F5 keeps F5 when
            // Save takes Ctrl+S. The habit's own command is skipped because its whole list is
            // replaced below.
            std::erase_if(list, [&keys](const std::string& k) {
                return std::any_of(keys.begin(), keys.end(),
                                   [&k](const std::string& h) { return Folded(h) == Folded(k); });
            });
        }
        m_Keys[id] = keys;
    }
}

std::vector<KeyConflict> KeyBindings::Conflicts() const {
    std::vector<KeyConflict> out;
    std::map<std::string, size_t> at;  // folded key -> index in out
    for (int id : Commands()) {
        for (const std::string& k : Keys(id)) {
            const std::string f = Folded(k);
            auto it = at.find(f);
            if (it == at.end()) {
                at[f] = out.size();
                out.push_back({k, {id}});
            } else if (std::find(out[it->second].commands.begin(), out[it->second].commands.end(),
                                 id) == out[it->second].commands.end()) {
                // Reached once per command, so a key listed twice by the same command is no
                // conflict with itself.
                out[it->second].commands.push_back(id);
            }
        }
    }
    // Keys with a single owner are dropped only now, because the indexes in `at` must stay valid
    // during the loop.
    std::erase_if(out, [](const KeyConflict& c) { return c.commands.size() < 2; });
    return out;
}

void KeyBindings::Load() {
    ResetAll();
    for (int id : Commands()) {
        const std::string v = ReadTextSetting(kKeysSection, std::to_string(id), kAbsent);
        if (v != kAbsent) m_Keys[id] = SplitKeys(v);
    }
}

// Each write is called before its "&& ok", so one failure does not stop the writes after it, yet
// still makes the result false.
bool KeyBindings::Save() const {
    bool ok = true;
    for (int id : Commands()) {
        const std::string key = std::to_string(id);
        const bool stored = ReadTextSetting(kKeysSection, key, kAbsent) != kAbsent;
        if (IsDefault(id)) {
            // The file keeps a key once written: one set before is
            // written back with the default keys.
            if (stored) ok = WriteTextSetting(kKeysSection, key, JoinKeys(Keys(id))) && ok;
            continue;
        }
        ok = WriteTextSetting(kKeysSection, key, JoinKeys(Keys(id))) && ok;
    }
    return ok;
}

}  // namespace morvelin
