/*
 * Maps names, compared without regard to ASCII case, to chains of fields and a first position. A
 * look-up hashes the name and probes m_Slots linearly; the slot's group index leads to an entry of
 * m_Groups, which points into m_Keys for the folded text and into m_Links for the chain. Removal
 * only unhooks links and marks slots, so the flat arrays keep their entries until Clear. Probing
 * ends only at an empty slot, so Add grows the table before it gets more than half full.
 */
#include "core/program/name_table.h"

namespace morvelin {

namespace {

inline unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

// Bytes are folded before they are mixed, so "Pump" and "PUMP" hash alike; this must agree with
// the folding in KeyEquals.
uint32_t NameTable::Hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ Fold(c)) * 16777619u;
    // The last bytes of a name ("m1", "m2" ...) decide the slot: mix them
    // into every bit.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

bool NameTable::KeyEquals(const Group& g, std::string_view name) const {
    if (g.keyLength != name.size()) return false;
    const char* key = m_Keys.data() + g.keyOffset;
    for (size_t i = 0; i < name.size(); ++i)
        if (key[i] != char(Fold(static_cast<unsigned char>(name[i])))) return false;
    return true;
}

void NameTable::Clear(size_t names) {
    m_Keys.clear();
    m_Groups.clear();
    m_Links.clear();
    m_Used = 0;
    m_Count = 0;
    // Probing masks with size - 1, so the size must be a power of two: 100 names give 256 slots.
    size_t slots = 16;
    while (slots < 2 * names) slots *= 2;
    m_Slots.assign(slots, Slot{0, kEmpty});
    m_Groups.reserve(names);
    m_Links.reserve(names);
    m_Keys.reserve(names * 8);
}

int32_t NameTable::Find(std::string_view name, uint32_t hash) const {
    if (m_Slots.empty()) return -1;
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_Slots[i];
        if (s.group == kEmpty) return -1;
        if (s.group >= 0 && s.hash == hash && KeyEquals(m_Groups[size_t(s.group)], name))
            return s.group;
    }
}

// The name must not be in the table already: nothing is compared here, and gone slots are not
// reused.
void NameTable::Place(uint32_t hash, int32_t group) {
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i].group != kEmpty) i = (i + 1) & mask;
    m_Slots[i] = Slot{hash, group};
    ++m_Used;
}

void NameTable::Grow() {
    // Gone names are left out: the table holds the names there are.
    std::vector<Slot> old;
    old.swap(m_Slots);
    // With 8 names held, 16 slots become 64, the first size not below 4 * 9; with 3 held and 5
    // gone the size stays 16 and only the gone slots are dropped.
    size_t slots = old.empty() ? 16 : old.size();
    while (slots < 4 * (m_Count + 1)) slots *= 2;
    m_Slots.assign(slots, Slot{0, kEmpty});
    m_Used = 0;
    for (const Slot& s : old)
        if (s.group >= 0) Place(s.hash, s.group);
}

bool NameTable::Add(std::string_view name, uint32_t hash, const ModuleField* field, int position) {
    int32_t g = Find(name, hash);
    const bool added = g < 0;
    if (added) {
        if (2 * (m_Used + 1) > m_Slots.size()) Grow();
        g = int32_t(m_Groups.size());
        Group group{uint32_t(m_Keys.size()), uint32_t(name.size()), hash, position, -1, -1};
        for (unsigned char c : name) m_Keys.push_back(char(Fold(c)));
        m_Groups.push_back(group);
        Place(hash, g);
        ++m_Count;
    }
    // Bound only now, as the push_back above may move the groups.
    Group& group = m_Groups[size_t(g)];
    if (group.firstPosition < 0) group.firstPosition = position;
    // Kept in the order added: the link goes at the end of the name's chain.
    const int32_t link = int32_t(m_Links.size());
    m_Links.push_back(Link{field, -1});
    if (group.firstLink < 0)
        group.firstLink = link;
    else
        m_Links[size_t(group.lastLink)].next = link;
    group.lastLink = link;
    return added;
}

int NameTable::FirstPosition(std::string_view name) const {
    const int32_t g = Find(name, Hash(name));
    return g < 0 ? -1 : m_Groups[size_t(g)].firstPosition;
}

void NameTable::SetFirstPosition(std::string_view name, int position) {
    const int32_t g = Find(name, Hash(name));
    if (g >= 0) m_Groups[size_t(g)].firstPosition = position;
}

bool NameTable::HeldByOther(std::string_view name, const ModuleField* self) const {
    bool other = false;
    ForEachField(name, [&](const ModuleField* f) { other = other || f != self; });
    return other;
}

// False means that the name was unknown or that other fields still hold it. The first position is
// not updated here; NameIndex::Renamed works it out again.
bool NameTable::RemoveField(std::string_view name, const ModuleField* field) {
    const uint32_t hash = Hash(name);
    const int32_t g = Find(name, hash);
    if (g < 0) return false;
    Group& group = m_Groups[size_t(g)];
    int32_t* at = &group.firstLink;
    // Found again during the walk: taking C off the chain A, B, C leaves B as the end, where the
    // next Add hooks on.
    group.lastLink = -1;
    while (*at >= 0) {
        Link& l = m_Links[size_t(*at)];
        if (l.field == field) {
            *at = l.next;
        } else {
            group.lastLink = *at;
            at = &l.next;
        }
    }
    if (group.firstLink >= 0) return false;
    // The name is gone: its slot stays taken (the names placed after it
    // are found past it) until the table grows.
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
        if (m_Slots[i].group == g) {
            m_Slots[i].group = kGone;
            break;
        }
    // m_Used is not lowered, since the gone slot still counts towards the half-full limit.
    --m_Count;
    return true;
}

}  // namespace morvelin
