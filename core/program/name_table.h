// The instance names of a program, case ignored: for each name the fields
// holding it and the first top-level position whose module answers it.
//
// One open-addressing table over flat arrays: the names are kept folded
// in one character buffer, in the order they were added (a program's
// order, so the names of neighbouring modules lie together), and looking
// a name up folds it on the fly, without making a string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvelin {

class ModuleField;

class NameTable {
public:
    // Forgets every name; keeps room for about `names` names.
    void Clear(size_t names = 0);

    // Adds `field` to the fields holding `name`; the name's first position
    // becomes `position` when it had none (a name added again keeps the
    // position it was first added with). True when the name was new.
    bool Add(std::string_view name, const ModuleField* field, int position) {
        return Add(name, Hash(name), field, position);
    }
    // The same with the name's HashOf already worked out.
    bool Add(std::string_view name, uint32_t hash, const ModuleField* field, int position);
    // The hash Add takes, and a hint that a name of that hash comes soon
    // (a table of many names lies beyond the caches: adding names in a
    // row, the place of each can be asked for a few names ahead).
    static uint32_t HashOf(std::string_view name) { return Hash(name); }
    void PrefetchPlace(uint32_t hash) const {
        if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[hash & (m_Slots.size() - 1)]);
    }
    // The name's first position, or -1 when no field holds it.
    int FirstPosition(std::string_view name) const;
    void SetFirstPosition(std::string_view name, int position);
    // Whether a field other than `self` holds the name.
    bool HeldByOther(std::string_view name, const ModuleField* self) const;
    // Calls f(field) for each field holding the name.
    template <class F>
    void ForEachField(std::string_view name, F f) const {
        const int32_t g = Find(name, Hash(name));
        if (g < 0) return;
        for (int32_t l = m_Groups[size_t(g)].firstLink; l >= 0; l = m_Links[size_t(l)].next)
            f(m_Links[size_t(l)].field);
    }
    // Takes `field` off the name; true when no field holds the name any
    // more (the name is then gone).
    bool RemoveField(std::string_view name, const ModuleField* field);

    size_t NameCount() const { return m_Count; }

private:
    struct Group {
        uint32_t keyOffset;
        uint32_t keyLength;
        uint32_t hash;
        int32_t firstPosition;
        int32_t firstLink;  // -1: the name is gone
        int32_t lastLink;
    };
    struct Link {
        const ModuleField* field;
        int32_t next;
    };
    struct Slot {
        uint32_t hash;
        int32_t group;  // kEmpty, kGone, or an index into m_Groups
    };
    static constexpr int32_t kEmpty = -1;
    static constexpr int32_t kGone = -2;

    static uint32_t Hash(std::string_view name);
    bool KeyEquals(const Group& g, std::string_view name) const;
    int32_t Find(std::string_view name, uint32_t hash) const;
    void Grow();
    void Place(uint32_t hash, int32_t group);

    std::string m_Keys;
    std::vector<Group> m_Groups;
    std::vector<Link> m_Links;
    std::vector<Slot> m_Slots;  // a power of two in size, at most half full
    size_t m_Used = 0;          // slots that are not empty (names and gone ones)
    size_t m_Count = 0;         // names held
};

}  // namespace morvelin
