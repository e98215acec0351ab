/*
 * Shows a message box unless a nonzero setting stored under its caption suppresses it.
 */
#include "core/program/caption_box.h"

#include "core/settings/settings.h"

namespace morvelin {

bool CaptionBoxSuppressed(const std::string& caption) {
    return ReadIntSetting(kHelpDialogsSection, caption, 0) != 0;
}

BoxAnswer CaptionBox(const std::string& caption, const std::string& text, bool yesNo) {
    // A suppressed box counts as accepted, so callers go on as if the user had agreed.
    if (CaptionBoxSuppressed(caption)) return yesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    bool dontShowAgain = false;
    BoxAnswer a = ui().captionBox(text, caption, yesNo, dontShowAgain);
    if (dontShowAgain) WriteIntSetting(kHelpDialogsSection, caption, 1);
    return a;
}

}  // namespace morvelin
