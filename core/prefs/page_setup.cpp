/*
 * Carries the print choices between PageSetup and the settings. Reading checks the values and
 * leaves the "not chosen" default where one fails; writing skips choices that were not made, so
 * their stored keys stay as they are.
 */
#include "core/prefs/page_setup.h"

#include "core/settings/setting_names.h"
#include "core/settings/settings.h"

namespace morvelin {

namespace {

const char* const kMarginKeys[4] = {kMarginLeftKey, kMarginTopKey, kMarginRightKey,
                                    kMarginBottomKey};

bool PlainWord(const std::string& s) {
    if (s.empty() || s.size() > 40) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

}  // namespace

PageSetup ReadPageSetup() {
    PageSetup s;
    const std::string paper = ReadTextSetting(kPrintSection, kPaperKey, "");
    if (PlainWord(paper)) s.paper = paper;
    const int o = ReadIntSetting(kPrintSection, kOrientationKey, -1);
    if (o == 0 || o == 1) s.orientation = o;
    int m[4];
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        m[i] = ReadIntSetting(kPrintSection, kMarginKeys[i], -1);
        all = all && m[i] >= 0 && m[i] <= kMaxMarginMm;
    }
    // The margins count only as a set: 10, 10, 10, 200 leaves all four at -1. HasMargins looks at
    // the left one alone, so a half-filled set would pass for a whole one.
    if (all)
        for (int i = 0; i < 4; ++i) s.margins[i] = m[i];
    return s;
}

void WritePageSetup(const PageSetup& s) {
    if (!s.paper.empty()) WriteTextSetting(kPrintSection, kPaperKey, s.paper);
    if (s.orientation == 0 || s.orientation == 1)
        WriteIntSetting(kPrintSection, kOrientationKey, s.orientation);
    if (s.HasMargins())
        for (int i = 0; i < 4; ++i) WriteIntSetting(kPrintSection, kMarginKeys[i], s.margins[i]);
}

}  // namespace morvelin
