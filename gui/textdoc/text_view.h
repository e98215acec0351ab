// The editor view of a CTextDocument: cut, copy, paste, undo, find and
// replace, and sending the text to the device.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <string>

namespace morvelin {

class CTextDocument;

class CTextVw : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CTextVw(CTextDocument* doc, QWidget* parent = nullptr);

    CTextDocument* GetDocument() const { return m_Doc; }

    // Find and replace; each returns whether (or how often) the text was
    // found. Not found: the box "Cannot find "<text>"".
    bool FindNext(const QString& what, bool matchCase, bool quiet = false);
    bool ReplaceSelection(const QString& what, const QString& with, bool matchCase);
    int ReplaceAll(const QString& what, const QString& with, bool matchCase);
    // Opens the find (or find and replace) window.
    void ShowFindDialog(bool replace);
    // Send (32771): hands the text to whoever sends programs to the device
    // (sendRequested). A text longer than 63999 characters is refused with
    // a box rather than sent cut short.
    bool RequestSend();
    // The device's answer to the text sent (its message code); what it
    // said has been shown by then.
    void OnDeviceReply(int code) { emit deviceReplied(code); }

signals:
    void sendRequested(const std::string& text);
    void deviceReplied(int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CTextDocument* m_Doc;
    QPointer<QDialog> m_Find;
};

}  // namespace morvelin
