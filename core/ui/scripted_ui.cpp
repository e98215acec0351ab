/*
 * Stands in for the user with queued answers: a box or file chooser is logged first and then takes
 * the front of its queue, or a default when that is empty. All three kinds of box draw on one
 * answer queue, because detailBox and captionBox go through messageBox and then complete the entry
 * it appended.
 */
#include "core/ui/scripted_ui.h"

namespace morvelin {

ScriptedUi::ScriptedUi() { m_Previous = setUi(this); }

// Nested instances must end in reverse order of construction, or a Ui already destroyed could be
// reinstalled.
ScriptedUi::~ScriptedUi() { setUi(m_Previous); }

BoxAnswer ScriptedUi::messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                 BoxButtons buttons) {
    boxes.push_back({text, caption, icon, buttons, false, std::string()});
    if (m_Answers.empty()) return firstAnswer(buttons);
    BoxAnswer a = m_Answers.front();
    m_Answers.pop_front();
    return a;
}

BoxAnswer ScriptedUi::detailBox(const std::string& text, const std::string& caption,
                                const std::string& detail, BoxIcon icon, BoxButtons buttons) {
    const BoxAnswer a = messageBox(text, caption, icon, buttons);
    boxes.back().detail = detail;
    return a;
}

BoxAnswer ScriptedUi::captionBox(const std::string& text, const std::string& caption, bool yesNo,
                                 bool& dontShowAgain) {
    dontShowAgain = false;
    // One caption box can use up an entry here and a button answer in messageBox.
    if (!dontShowAgainAnswers.empty()) {
        dontShowAgain = dontShowAgainAnswers.front();
        dontShowAgainAnswers.pop_front();
    }
    BoxAnswer a =
        messageBox(text, caption, BoxIcon::Information, yesNo ? BoxButtons::YesNo : BoxButtons::Ok);
    boxes.back().captionBox = true;
    return a;
}

std::optional<std::string> ScriptedUi::chooseOpenFile(const std::string&, const std::string& folder,
                                                      const std::vector<FileFilter>&) {
    offeredPaths.push_back(folder);
    // A queued nullopt cancels too, but it is used up, so the next call can still get a path.
    if (openAnswers.empty()) return std::nullopt;
    auto a = openAnswers.front();
    openAnswers.pop_front();
    return a;
}

std::optional<std::string> ScriptedUi::chooseSaveFile(const std::string&, const std::string& path,
                                                      const std::vector<FileFilter>&,
                                                      const std::string&) {
    offeredPaths.push_back(path);
    if (saveAnswers.empty()) return std::nullopt;
    auto a = saveAnswers.front();
    saveAnswers.pop_front();
    return a;
}

}  // namespace morvelin
