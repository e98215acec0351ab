// String substitutions of a SuperModule.
//
// A SuperModule carries four (key, replacement) pairs, each switched on by
// one bit of an enable byte. When a field text of one of its inner modules
// is produced for the outside world, every enabled key found in the text is
// replaced by its replacement; the stored values never change.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace morvelin {

struct Substitutions {
    Substitutions();

    std::array<std::string, 4> keys;          // "^1" … "^4" by default
    std::array<std::string, 4> replacements;  // empty by default
    uint8_t bits = 0;                         // bit i enables pair i

    bool enabled(int i) const { return (bits >> i) & 1; }
};

// Applies the enabled pairs, in order 0 to 3, to `text` in place. Each
// occurrence of a key is replaced; the scan continues after the inserted
// replacement, so a replacement is never scanned again for the same key.
// An empty replacement also removes the spaces that follow the key.
// `outer`, when given, is applied to a non-empty replacement before it is
// inserted: it stands for the substitutions of the enclosing SuperModule,
// which lets a nested SuperModule forward a parameter outwards.
void ApplySubstitutions(std::string& text, const Substitutions& subs,
                        const std::function<void(std::string&)>& outer = {});

// The check the SuperModule dialog makes on OK: every key must hold text.
// Returns false (after the "Bad substitution string" box) otherwise.
bool CheckSubstitutionKeys(const std::array<std::string, 4>& keys);

}  // namespace morvelin
