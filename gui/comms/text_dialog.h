// "MIDI Data": a window showing a text the device sent, with Save as,
// Exit, Cut, Copy and Paste. A text opens a window of its own, at the
// place the last one was left ([Pallisk] TextDialog), until a few are
// open; then texts are added to the newest window of their code, whose
// caption counts them. It deletes itself when closed.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace morvelin {

class TextDialog : public QWidget {
    Q_OBJECT
public:
    explicit TextDialog(const QString& text, int code = 0);
    QPlainTextEdit* Edit() const { return m_Edit; }
    // The code of the message it shows (34, 36, 38).
    int Code() const { return m_Code; }
    // Another text of the same code, after the ones shown; the oldest go
    // when the window holds more than kMaxHeld characters.
    void Append(const QString& text);
    int Count() const { return m_Count; }
    static constexpr int kMaxHeld = 1 << 20;
    // Save as: the text (at most 32767 characters) into a chosen file.
    bool SaveAs(const QString& path);

private:
    QPlainTextEdit* m_Edit;
    int m_Code = 0;
    int m_Count = 1;
};

}  // namespace morvelin
