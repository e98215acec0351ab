// A message the user can switch off for good.
//
// Before the box is shown, settings section [Help Dialogs] is consulted
// with the caption as key: a non-zero value suppresses the box, which then
// answers at once (Ok for an information box, Yes for a question). When the
// user ticks "Don't show this again", 1 is stored under the caption.
#pragma once

#include <string>

#include "core/settings/setting_names.h"
#include "core/ui/ui.h"

namespace morvelin {

// Shows an information box (yesNo false) or a Yes/No question.
BoxAnswer CaptionBox(const std::string& caption, const std::string& text, bool yesNo = false);

// Whether the box with this caption has been switched off.
bool CaptionBoxSuppressed(const std::string& caption);

}  // namespace morvelin
