// A Ui for tests: answers questions from a script and keeps every box.
#pragma once

#include <deque>

#include "core/ui/ui.h"

namespace morvelin {

struct ShownBox {
    std::string text;
    std::string caption;  // as given; empty means the application title
    BoxIcon icon;
    BoxButtons buttons;
    bool captionBox = false;  // shown through Ui::captionBox
    std::string detail;       // the reason line of Ui::detailBox
};

class ScriptedUi : public Ui {
public:
    // Installs itself as the process-wide Ui; the destructor restores the
    // previous one.
    ScriptedUi();
    ~ScriptedUi() override;

    // Answers for the next questions, in order; when the script is empty a
    // box gets its first button.
    void answer(BoxAnswer a) { m_Answers.push_back(a); }

    std::vector<ShownBox> boxes;
    std::vector<std::string> statusTexts;
    int waitDepth = 0;
    int waitCount = 0;  // how often the wait cursor was shown
    std::deque<std::optional<std::string>> openAnswers, saveAnswers;
    // The path each file chooser offered, in order.
    std::vector<std::string> offeredPaths;
    std::string clipText, clipFormat, clipData;

    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    BoxAnswer detailBox(const std::string& text, const std::string& caption,
                        const std::string& detail, BoxIcon icon, BoxButtons buttons) override;
    // Caption boxes are kept in `boxes` too (captionBox set); the check box
    // answer for the next ones comes from `dontShowAgainAnswers` (false when
    // empty).
    BoxAnswer captionBox(const std::string& text, const std::string& caption, bool yesNo,
                         bool& dontShowAgain) override;
    std::deque<bool> dontShowAgainAnswers;
    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void beginWaitCursor() override {
        ++waitDepth;
        ++waitCount;
    }
    void endWaitCursor() override { --waitDepth; }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&,
                                              const std::vector<FileFilter>&) override;
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&,
                                              const std::vector<FileFilter>&,
                                              const std::string&) override;
    void setClipboard(const std::string& text, const std::string& format,
                      const std::string& data) override {
        clipText = text;
        clipFormat = format;
        clipData = data;
    }
    std::string clipboardText() override { return clipText; }
    std::optional<std::string> clipboardData(const std::string& format) override {
        if (clipFormat != format || clipData.empty()) return std::nullopt;
        return clipData;
    }

    // The last box shown; an empty box when there was none.
    ShownBox last() const { return boxes.empty() ? ShownBox{} : boxes.back(); }
    void clear() { boxes.clear(); }

private:
    std::deque<BoxAnswer> m_Answers;
    Ui* m_Previous = nullptr;
};

}  // namespace morvelin
