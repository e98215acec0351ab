// The Qt implementation of the core's Ui service: message boxes, caption
// boxes, the status-bar message, the wait cursor, file choosers and the
// clipboard.
#pragma once

#include <QPointer>
#include <QString>

#include "core/ui/ui.h"

class QStatusBar;
class QWidget;

namespace morvelin {

// The MIME type that carries a private clipboard format between editors:
// "Nodrel Module" becomes application/x-morvelin-nodrel-module.
QString PrivateMimeType(const std::string& formatName);

// Texts of the model are 8-bit characters (Latin-1); paths and messages
// that carry paths are UTF-8. A text that is valid UTF-8 is shown as such,
// any other as Latin-1, so both kinds display correctly.
QString toQ(const std::string& s);
// A typed text for the model: Latin-1, characters outside it become '?'.
std::string fromQ(const QString& s);
// Paths: the file system's encoding.
std::string pathFromQ(const QString& s);
QString pathToQ(const std::string& s);

class QtUi : public Ui {
public:
    QtUi();
    ~QtUi() override;

    // The status bar whose message pane shows the status text.
    void setStatusBar(QStatusBar* bar);

    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    BoxAnswer captionBox(const std::string& text, const std::string& caption, bool yesNo,
                         bool& dontShowAgain) override;
    // The detail goes below the text, as the box's informative text.
    BoxAnswer detailBox(const std::string& text, const std::string& caption,
                        const std::string& detail, BoxIcon icon, BoxButtons buttons) override;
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

    // The idle prompt of the message pane.
    static constexpr const char* kIdlePrompt = "Ready";

private:
    static QWidget* dialogParent();
    QPointer<QStatusBar> m_StatusBar;
    int m_WaitDepth = 0;
    Ui* m_Previous = nullptr;
};

}  // namespace morvelin
