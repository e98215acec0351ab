/*
 * Shows text in an editable window of its own and saves it as a text file. The constructor takes
 * the first text and Append() adds later ones below it, counting them in m_Count. That count also
 * decides in SaveAs() whether the length limit for a single text applies. What is saved is the
 * content of the editor, including what the user has changed there.
 */
#include "gui/comms/text_dialog.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/device/device_receiver.h"
#include "core/document/document_rules.h"
#include "core/io/safe_write.h"
#include "core/ui/ui.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/prefs/window_placement.h"

namespace morvelin {

// The window has no parent and deletes itself when closed, so it must be created with new, and a
// pointer kept elsewhere dangles after the close.
TextDialog::TextDialog(const QString& text, int code) : QWidget(nullptr, Qt::Window), m_Code(code) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("MIDI Data"));
    setObjectName(QStringLiteral("TextDialog"));
    m_Edit = new QPlainTextEdit(this);
    m_Edit->setObjectName(QStringLiteral("1143"));
    m_Edit->setPlainText(text.left(int(kMaxDeviceText)));
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(Tr("&File"));
    file->addAction(Tr("Save &As..."), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, Tr("Save As"), QString(),
                                                          Tr("Text Files (*.txt);;All Files (*)"));
        if (path.isEmpty()) return;
        SaveAs(path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) || path.contains('.')
                   ? path
                   : path + QStringLiteral(".txt"));
    });
    file->addAction(Tr("E&xit"), this, &QWidget::close);
    QMenu* edit = bar->addMenu(Tr("&Edit"));
    edit->addAction(Tr("Cu&t"), QKeySequence::Cut, m_Edit, &QPlainTextEdit::cut);
    edit->addAction(Tr("&Copy"), QKeySequence::Copy, m_Edit, &QPlainTextEdit::copy);
    edit->addAction(Tr("&Paste"), QKeySequence::Paste, m_Edit, &QPlainTextEdit::paste);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(m_Edit);
    resize(420, 300);
    new WindowPlacement(this, kTextDialogPlacementKey);
}

void TextDialog::Append(const QString& text) {
    ++m_Count;
    // appendPlainText starts a new paragraph by itself; the extra newline leaves a blank line
    // between two texts. The limit applies to each text, not to the sum.
    m_Edit->appendPlainText(QStringLiteral("\n") + text.left(int(kMaxDeviceText)));
    // Cutting back to half the limit, not just below it, leaves room for further texts before the
    // whole document has to be replaced again. The oldest characters go, so what remains may begin
    // in the middle of a text.
    if (m_Edit->document()->characterCount() > kMaxHeld) {
        const QString all = m_Edit->toPlainText();
        m_Edit->setPlainText(all.right(kMaxHeld / 2));
    }
    // Needed after the cut as well, because setPlainText puts the cursor back at the start.
    m_Edit->moveCursor(QTextCursor::End);
    setWindowTitle(Tr("MIDI Data (%1 texts)").arg(m_Count));
}

bool TextDialog::SaveAs(const QString& path) {
    // A file chosen to be replaced was confirmed by the dialog. Written
    // whole or not at all; a folder, a FIFO or a read-only file is refused
    // with the reason.
    // One text is kept to what the device may send; a window that
    // gathered several keeps them all.
    const QString text = m_Edit->toPlainText();
    // The file is Latin-1, one byte a character; characters outside that set do not survive the
    // conversion.
    const QByteArray bytes = (m_Count > 1 ? text : text.left(int(kMaxDeviceText))).toLatin1();
    std::string reason;
    if (ReplaceFileSafely(pathFromQ(path),
                          std::string_view(bytes.constData(), size_t(bytes.size())), &reason))
        return true;
    detailBox(pathFromQ(path), kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
    return false;
}

}  // namespace morvelin
