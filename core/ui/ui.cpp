/*
 * Holds the pointer to the installed Ui and sends the free functions' calls through it, falling
 * back to one shared console object while the pointer is null. ConsoleUi prints boxes and answers
 * them at once. BoxCounter puts itself in front of the Ui it found and forwards to it, so counters
 * can be stacked and have to be removed in reverse order.
 */
#include "core/ui/ui.h"

#include <cstdio>
#include <filesystem>

namespace morvelin {

Ui::~Ui() = default;

namespace {
ConsoleUi& consoleUi() {
    // Built on first use, so a box shown during static initialisation still finds a working
    // console.
    static ConsoleUi console;
    return console;
}
Ui* g_Ui = nullptr;
}  // namespace

Ui& ui() { return g_Ui ? *g_Ui : consoleUi(); }

Ui* setUi(Ui* u) {
    // The result is null when the console was in use; handing that null back to setUi later
    // selects the console again.
    Ui* old = g_Ui;
    g_Ui = u;
    return old;
}

BoxAnswer firstAnswer(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok:
    case BoxButtons::OkCancel: return BoxAnswer::Ok;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return BoxAnswer::Yes;
    case BoxButtons::RetryCancel: return BoxAnswer::Retry;
    }
    // Reached only by a value outside the enumerators, since the switch covers them all.
    return BoxAnswer::Ok;
}

BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                     BoxButtons buttons) {
    return ui().messageBox(text, caption, icon, buttons);
}

BoxAnswer detailBox(const std::string& text, const std::string& caption, const std::string& detail,
                    BoxIcon icon, BoxButtons buttons) {
    // Without this test the console would print an empty reason, as in "caption: text ()".
    if (detail.empty()) return ui().messageBox(text, caption, icon, buttons);
    return ui().detailBox(text, caption, detail, icon, buttons);
}

void assertionFailed(const char* condition, int line, const char* file) {
    // Keeps only the last path component, so "core/ui/ui.cpp" is reported as "ui.cpp"; a null file
    // gives an empty name.
    const std::string name = std::filesystem::path(file ? file : "").filename().string();
    char caption[512];
    // snprintf cuts a long file name so that the caption fits in 511 characters plus the
    // terminator.
    std::snprintf(caption, sizeof caption, "Assertion Failed at line %d of file \"%s\"", line,
                  name.c_str());
    ui().messageBox(condition ? condition : "", caption, BoxIcon::Warning, BoxButtons::Ok);
}

BoxAnswer ConsoleUi::messageBox(const std::string& text, const std::string& caption, BoxIcon,
                                BoxButtons buttons) {
    // detailBox and captionBox of this class end up here too, so each box is counted once.
    ++m_Boxes;
    std::fprintf(stderr, "%s: %s\n", caption.empty() ? kAppTitle : caption.c_str(), text.c_str());
    return firstAnswer(buttons);
}

BoxAnswer ConsoleUi::detailBox(const std::string& text, const std::string& caption,
                               const std::string& detail, BoxIcon icon, BoxButtons buttons) {
    // Kept on one line of its own per box, as every other box.
    return messageBox(text + " (" + detail + ")", caption, icon, buttons);
}

BoxCounter::BoxCounter() : m_Previous(setUi(this)) {}
BoxCounter::~BoxCounter() { setUi(m_Previous); }

// Falls back to consoleUi() and not to ui(): while this counter is installed, ui() returns the
// counter itself and the forwarding would never end.
Ui& BoxCounter::previous() { return m_Previous ? *m_Previous : consoleUi(); }

BoxAnswer BoxCounter::messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                 BoxButtons buttons) {
    ++m_Count;
    return previous().messageBox(text, caption, icon, buttons);
}
BoxAnswer BoxCounter::detailBox(const std::string& text, const std::string& caption,
                                const std::string& detail, BoxIcon icon, BoxButtons buttons) {
    // Forwards to the previous detailBox and not through this class's messageBox, which would
    // count the box twice and lose the detail.
    ++m_Count;
    return previous().detailBox(text, caption, detail, icon, buttons);
}
BoxAnswer BoxCounter::captionBox(const std::string& text, const std::string& caption, bool yesNo,
                                 bool& dontShowAgain) {
    // Leaves m_Count alone: count() covers messageBox and detailBox calls only.
    return previous().captionBox(text, caption, yesNo, dontShowAgain);
}
void BoxCounter::setStatusText(const std::string& text) { previous().setStatusText(text); }
// WaitCursor looks up ui() anew for its begin and its end, so a counter installed between the two
// must forward both to keep the nesting below it balanced.
void BoxCounter::beginWaitCursor() { previous().beginWaitCursor(); }
void BoxCounter::endWaitCursor() { previous().endWaitCursor(); }
std::optional<std::string> BoxCounter::chooseOpenFile(const std::string& title,
                                                      const std::string& folder,
                                                      const std::vector<FileFilter>& filters) {
    return previous().chooseOpenFile(title, folder, filters);
}
std::optional<std::string> BoxCounter::chooseSaveFile(const std::string& title,
                                                      const std::string& path,
                                                      const std::vector<FileFilter>& filters,
                                                      const std::string& defaultExtension) {
    return previous().chooseSaveFile(title, path, filters, defaultExtension);
}
void BoxCounter::setClipboard(const std::string& text, const std::string& privateFormat,
                              const std::string& privateData) {
    previous().setClipboard(text, privateFormat, privateData);
}
std::string BoxCounter::clipboardText() { return previous().clipboardText(); }
std::optional<std::string> BoxCounter::clipboardData(const std::string& privateFormat) {
    return previous().clipboardData(privateFormat);
}

}  // namespace morvelin
