#include "core/ui/ui.h"

#include <cstdio>
#include <filesystem>

namespace morvelin {

Ui::~Ui() = default;

namespace {
ConsoleUi& consoleUi() {
    static ConsoleUi console;
    return console;
}
Ui* g_Ui = nullptr;
}  // namespace

Ui& ui() { return g_Ui ? *g_Ui : consoleUi(); }

Ui* setUi(Ui* u) {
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
    return BoxAnswer::Ok;
}

BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                     BoxButtons buttons) {
    return ui().messageBox(text, caption, icon, buttons);
}

BoxAnswer detailBox(const std::string& text, const std::string& caption, const std::string& detail,
                    BoxIcon icon, BoxButtons buttons) {
    if (detail.empty()) return ui().messageBox(text, caption, icon, buttons);
    return ui().detailBox(text, caption, detail, icon, buttons);
}

void assertionFailed(const char* condition, int line, const char* file) {
    const std::string name = std::filesystem::path(file ? file : "").filename().string();
    char caption[512];
    std::snprintf(caption, sizeof caption, "Assertion Failed at line %d of file \"%s\"", line,
                  name.c_str());
    ui().messageBox(condition ? condition : "", caption, BoxIcon::Warning, BoxButtons::Ok);
}

BoxAnswer ConsoleUi::messageBox(const std::string& text, const std::string& caption, BoxIcon,
                                BoxButtons buttons) {
    ++m_Boxes;
    std::fprintf(stderr, "%s: %s\n", caption.empty() ? kAppTitle : caption.c_str(), text.c_str());
    return firstAnswer(buttons);
}

BoxAnswer ConsoleUi::detailBox(const std::string& text, const std::string& caption,
                               const std::string& detail, BoxIcon, BoxButtons buttons) {
    ++m_Boxes;
    std::fprintf(stderr, "%s: %s (%s)\n", caption.empty() ? kAppTitle : caption.c_str(),
                 text.c_str(), detail.c_str());
    return firstAnswer(buttons);
}

}  // namespace morvelin
