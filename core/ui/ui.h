// The core's only way to talk to the user.
//
// Every message box, caption box, status text, wait cursor, file chooser
// and clipboard access of the core goes through the process-wide Ui
// service. The Qt layer installs an implementation built on QMessageBox
// and friends; the command-line tool prints boxes to stderr; tests install
// a ScriptedUi that answers questions and keeps every box it was shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvelin {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry };

// The caption of every box shown without a caption of its own.
inline constexpr const char* kAppTitle = "Nodrel Editor";

struct FileFilter {
    std::string name;     // "Nodrels (*.ndx,*.ndr)"
    std::string pattern;  // "*.nd?"
};

class Ui {
public:
    virtual ~Ui();

    // A modal message box. An empty caption means kAppTitle.
    virtual BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                 BoxButtons buttons) = 0;
    // The same box with a line below its text that says why (the system's
    // error, where a file stopped reading, a limit); the text and caption
    // stay as they are. Without a way to show it, the plain box.
    virtual BoxAnswer detailBox(const std::string& text, const std::string& caption,
                                const std::string& detail, BoxIcon icon, BoxButtons buttons) {
        (void)detail;
        return messageBox(text, caption, icon, buttons);
    }

    // An information (Ok) or question (Yes/No) box with a "Don't show this
    // again" check box; `dontShowAgain` receives the check box state. The
    // core decides whether to show it at all (see CaptionBox).
    virtual BoxAnswer captionBox(const std::string& text, const std::string& caption, bool yesNo,
                                 bool& dontShowAgain) = 0;

    // Status-bar message pane; the empty text restores the idle prompt.
    virtual void setStatusText(const std::string& text) = 0;

    // Wait cursor; calls nest.
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;

    // File choosers: the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> chooseOpenFile(const std::string& title,
                                                      const std::string& folder,
                                                      const std::vector<FileFilter>& filters) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& title,
                                                      const std::string& path,
                                                      const std::vector<FileFilter>& filters,
                                                      const std::string& defaultExtension) = 0;

    // Clipboard: plain text and one private binary format by name.
    virtual void setClipboard(const std::string& text, const std::string& privateFormat,
                              const std::string& privateData) = 0;
    virtual std::string clipboardText() = 0;
    virtual std::optional<std::string> clipboardData(const std::string& privateFormat) = 0;
};

// The process-wide service. Before anything is installed a console
// implementation is used (boxes to stderr as "caption: text", every
// question answered with its first button).
Ui& ui();
// Installs `u` (not owned) and returns the previous one; nullptr restores
// the console implementation.
Ui* setUi(Ui* u);

// Shorthands.
BoxAnswer messageBox(const std::string& text, const std::string& caption = std::string(),
                     BoxIcon icon = BoxIcon::Warning, BoxButtons buttons = BoxButtons::Ok);
// A box with its reason (Ui::detailBox); an empty detail gives the plain box.
BoxAnswer detailBox(const std::string& text, const std::string& caption, const std::string& detail,
                    BoxIcon icon = BoxIcon::Warning, BoxButtons buttons = BoxButtons::Ok);

// The internal-check report: a warning box whose text is the condition
// and whose caption is "Assertion Failed at line %d of file \"%s\"". The
// program continues.
void assertionFailed(const char* condition, int line, const char* file);
// How the caption of every internal-check report begins.
inline constexpr const char* kInternalCheckCaption = "Assertion Failed at line ";

// Checks a condition; on failure reports it and evaluates to false.
#define MORVELIN_CHECK(cond) \
    ((cond) ? true : (::morvelin::assertionFailed(#cond, __LINE__, __FILE__), false))

// Scoped wait cursor.
class WaitCursor {
public:
    WaitCursor() { ui().beginWaitCursor(); }
    ~WaitCursor() { ui().endWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Console implementation, used by the command-line tool.
class ConsoleUi : public Ui {
public:
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    // "caption: text (detail)".
    BoxAnswer detailBox(const std::string& text, const std::string& caption,
                        const std::string& detail, BoxIcon icon, BoxButtons buttons) override;
    BoxAnswer captionBox(const std::string& text, const std::string& caption, bool yesNo,
                         bool& dontShowAgain) override {
        dontShowAgain = false;
        return messageBox(text, caption, BoxIcon::Information,
                          yesNo ? BoxButtons::YesNo : BoxButtons::Ok);
    }
    void setStatusText(const std::string&) override {}
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&,
                                              const std::vector<FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&,
                                              const std::vector<FileFilter>&,
                                              const std::string&) override {
        return std::nullopt;
    }
    void setClipboard(const std::string& text, const std::string&,
                      const std::string& data) override {
        m_Text = text;
        m_Data = data;
    }
    std::string clipboardText() override { return m_Text; }
    std::optional<std::string> clipboardData(const std::string&) override {
        if (m_Data.empty()) return std::nullopt;
        return m_Data;
    }

    // Number of boxes shown so far (the command-line tool uses it to tell
    // whether anything was reported).
    int boxCount() const { return m_Boxes; }

private:
    std::string m_Text, m_Data;
    int m_Boxes = 0;
};

// Counts the message boxes shown while it is installed, passing every
// call on to the Ui installed before it: lets a caller tell whether what
// it called has already told the user why it failed.
class BoxCounter : public Ui {
public:
    BoxCounter();
    ~BoxCounter() override;
    BoxCounter(const BoxCounter&) = delete;
    BoxCounter& operator=(const BoxCounter&) = delete;
    int count() const { return m_Count; }

    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    BoxAnswer detailBox(const std::string& text, const std::string& caption,
                        const std::string& detail, BoxIcon icon, BoxButtons buttons) override;
    BoxAnswer captionBox(const std::string& text, const std::string& caption, bool yesNo,
                         bool& dontShowAgain) override;
    void setStatusText(const std::string& text) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& folder,
                                              const std::vector<FileFilter>& filters) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& path,
                                              const std::vector<FileFilter>& filters,
                                              const std::string& defaultExtension) override;
    void setClipboard(const std::string& text, const std::string& privateFormat,
                      const std::string& privateData) override;
    std::string clipboardText() override;
    std::optional<std::string> clipboardData(const std::string& privateFormat) override;

private:
    // The Ui installed before this one (the console one when none was).
    Ui& previous();
    Ui* m_Previous;
    int m_Count = 0;
};

// The answer a box gets when nobody is asked: its first button.
BoxAnswer firstAnswer(BoxButtons buttons);

}  // namespace morvelin
