// "MIDI Data": a window showing a text the device sent, with Save as,
// Exit, Cut, Copy and Paste. Each text opens a window of its own, at the
// place the last one was left ([Pallisk] TextDialog); it deletes itself
// when closed.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace morvelin {

class TextDialog : public QWidget {
    Q_OBJECT
public:
    explicit TextDialog(const QString& text);
    QPlainTextEdit* Edit() const { return m_Edit; }
    // Save as: the text (at most 32767 characters) into a chosen file.
    bool SaveAs(const QString& path);

private:
    QPlainTextEdit* m_Edit;
};

}  // namespace morvelin
