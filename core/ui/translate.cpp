/*
 * Keeps one process-wide hook, which Translate asks about non-empty texts.
 */
#include "core/ui/translate.h"

#include <utility>

namespace morvelin {

namespace {
TranslateHook& hook() {
    static TranslateHook h;
    return h;
}
}  // namespace

void SetTranslateHook(TranslateHook h) { hook() = std::move(h); }

std::optional<std::string> Translate(const std::string& text) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!hook() || text.empty()) return std::nullopt;
    return hook()(text);
}

}  // namespace morvelin
