/*
 * Replaces up to four key strings in a text, one slot after another, and checks keys for
 * emptiness, reporting a bad one in a message box.
 */
#include "core/supermod/substitution.h"

#include "core/ui/ui.h"

namespace morvelin {

Substitutions::Substitutions() {
    for (int i = 0; i < 4; ++i) keys[i] = "^" + std::to_string(i + 1);
}

void ApplySubstitutions(std::string& text, const Substitutions& subs,
                        const std::function<void(std::string&)>& outer) {
    // Slots run in order over the same text, so a later key also matches inside what an earlier
    // slot inserted.
    for (int i = 0; i < 4; ++i) {
        if (!subs.enabled(i)) continue;
        const std::string& key = subs.keys[i];
        // An empty key would match everywhere and never advance.
        if (key.empty() || text.find(key) == std::string::npos) continue;
        const size_t n = key.size();
        size_t p = 0;
        while (p < text.size()) {
            if (p + n > text.size() || text.compare(p, n, key) != 0) {
                ++p;
                continue;
            }
            // A copy, so outer can rewrite it without changing subs.
            std::string r = subs.replacements[i];
            // An empty replacement also takes the blanks after the key: "a ^1  b" becomes "a b".
            size_t cut = n;
            if (!r.empty()) {
                if (outer) outer(r);
            } else {
                while (p + cut < text.size() && text[p + cut] == ' ') ++cut;
            }
            text.replace(p, cut, r);
            // Skips the inserted text, so a replacement containing its own key cannot loop
            // forever.
            p += r.size();
        }
    }
}

bool CheckSubstitutionKeys(const std::array<std::string, 4>& keys) {
    for (const std::string& k : keys) {
        if (k.empty()) {
            messageBox("Key string has zero length", "Bad substitution string", BoxIcon::Warning,
                       BoxButtons::Ok);
            return false;
        }
    }
    return true;
}

}  // namespace morvelin
