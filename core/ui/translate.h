// The one translation call every text a user sees passes through. The
// core knows no catalog: a hook does the looking up (the editor fills it
// from its Qt translator); without one, and for a text the catalog does
// not hold, there is no translation and the text is shown as it is.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace morvelin {

// The translation of `text` (UTF-8), or nothing.
using TranslateHook = std::function<std::optional<std::string>(const std::string& text)>;

// Installs the hook (an empty one removes it).
void SetTranslateHook(TranslateHook hook);
std::optional<std::string> Translate(const std::string& text);

}  // namespace morvelin
