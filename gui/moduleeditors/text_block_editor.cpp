/*
 * Shows a module's text in a wrapping plain-text box and turns it back into lines. The constructor
 * loads the text through ToBox, which reduces line ends to single line feeds, and BoxText puts CR
 * LF back. OK runs accept, which cuts the text into m_Lines and closes the dialog when they fit.
 * The module itself is changed in Store, which works from m_Lines and so has to be called after an
 * accepted dialog.
 */
#include "gui/moduleeditors/text_block_editor.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/moduleeditors/text_block.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"
#include "gui/app/qt_ui.h"

namespace morvelin {

namespace {

// The model's line ends (CR LF hard, CR CR LF soft) as the box's
// paragraphs: soft breaks become the box's own wrapping.
QString ToBox(const std::string& text) {
    std::string plain = UnwrapText(text, false);
    std::string out;
    out.reserve(plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // CR LF becomes one line feed and a CR with no LF behind it is dropped, so A CR LF B
        // becomes A LF B. The bounds test keeps a CR at the very end from reading past the text.
        if (plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (plain[i] != '\r') {
            out += plain[i];
        }
    }
    return toQ(out);
}

}  // namespace

TextBlockBox::TextBlockBox(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("TextBlockBox"));
    setAcceptRichText(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QTextEdit::FixedColumnWidth);
    setLineWrapColumnOrWidth(kTextWrapWidth);
    setWordWrapMode(QTextOption::WordWrap);
    const int column = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // Four columns more than the wrap width, plus both frame edges and 24 pixels: with 8-pixel
    // columns and a 1-pixel frame, 43 × 8 + 2 + 24 = 370.
    setMinimumWidth(column * (kTextWrapWidth + 4) + 2 * frameWidth() + 24);
}

void TextBlockBox::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    // The device's line width.
    QPainter p(viewport());
    // The text starts at the document margin and moves left as the box scrolls, so the guide must
    // shift by the same amount to stay at its column.
    const int x = int(document()->documentMargin()) - horizontalScrollBar()->value() +
                  fontMetrics().horizontalAdvance(QString(kTextWrapWidth, QLatin1Char('M')));
    p.setPen(QPen(QColor(192, 192, 255), 1, Qt::DashLine));
    p.drawLine(x, 0, x, viewport()->height());
}

TextBlockEditor::TextBlockEditor(Module& module, QWidget* parent)
    : QDialog(parent), m_Module(module) {
    setObjectName(QString::fromLatin1(kTextBlockCaption));
    setWindowTitle(QString::fromLatin1(kTextBlockCaption));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    m_Box = new TextBlockBox(this);
    m_Box->setPlainText(ToBox(TextBlockDisplayText(module)));
    layout->addWidget(m_Box, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    // Enter makes a new line in the box, not OK.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &TextBlockEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TextBlockEditor::reject);
    layout->addWidget(buttons);
    m_Box->setFocus();
    resize(sizeHint().width(), 300);
}

std::string TextBlockEditor::BoxText() const {
    // Places where the box merely wraps a line add no character here; only real paragraph ends
    // come out as line feeds.
    const std::string plain = fromQ(m_Box->toPlainText());
    std::string out;
    out.reserve(plain.size() + 16);
    for (char c : plain) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

void TextBlockEditor::accept() {
    m_Lines = SplitLines(BoxText());
    if (m_Lines.size() > size_t(kMaxTextLines)) {
        // The editor stays open with the text.
        messageBox(kTooManyLinesText, kTextBlockCaption, BoxIcon::Warning, BoxButtons::Ok);
        return;
    }
    QDialog::accept();
}

bool TextBlockEditor::Store() {
    ScopedUndoGroup group(kTextModuleEditingGroup);
    // A refused store returns before the commit.
    if (!StoreTextLines(m_Module, m_Lines)) return false;
    group.commit();
    return true;
}

}  // namespace morvelin
