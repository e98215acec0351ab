// What is cut in a window: its title narrower than a title bar needs, a
// label, button, group title, combo box, column title or cell narrower
// than its text, a shown path cut without its tool tip, a fixed-pitch pane
// that wraps its lines. Shared by the text-fit and translation tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <algorithm>

namespace morvelin::testing {

inline QString plainText(const QLabel* l) {
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QString t = rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
    // A label with a buddy shows its mnemonic's '&' as an underline.
    if (l->buddy())
        t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
    return t;
}

inline int widest(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

inline QStringList CutTexts(QWidget* window) {
    QStringList cut;
    const auto report = [&cut](const QString& what, const QString& text, int need, int has) {
        cut << QStringLiteral("%1 \"%2\" needs %3, has %4").arg(what, text).arg(need).arg(has);
    };
    // The title in a bold title-bar font, with room for the bar's icon and
    // buttons and its margins: six times the font's height, as a window
    // manager's bar takes beside its title.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics titleFm(bold);
    const int screen = window->screen()->availableGeometry().width();
    const int titleNeed =
        std::min(screen, titleFm.horizontalAdvance(window->windowTitle()) + 6 * titleFm.height());
    if (window->width() < titleNeed)
        report("title", window->windowTitle(), titleNeed, window->width());

    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QString text = plainText(l);
        if (!l->isVisibleTo(window) || text.isEmpty()) continue;
        if (l->wordWrap()) {
            // Wrapped text is cut when its lines need more height.
            const int need = l->heightForWidth(l->width());
            if (l->height() < need) report("wrapped label (height)", text, need, l->height());
            continue;
        }
        const int need = widest(l->fontMetrics(), text);
        const int has = l->contentsRect().width() - 2 * l->margin();
        if (has < need) report("label", text, need, has);
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        if (!b->isVisibleTo(window) || text.isEmpty()) continue;
        int need = b->fontMetrics().horizontalAdvance(text);
        if (!b->icon().isNull()) need += b->iconSize().width() + 4;
        if (qobject_cast<QCheckBox*>(b))
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        else if (qobject_cast<QRadioButton*>(b))
            need += b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
        else if (qobject_cast<QPushButton*>(b))
            need += b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        if (b->width() < need) report("button", text, need, b->width());
    }
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(window) || g->title().isEmpty()) continue;
        const int need = g->fontMetrics().horizontalAdvance(QString(g->title()).remove('&')) + 8;
        if (g->width() < need) report("group", g->title(), need, g->width());
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(window) || c->isEditable() || c->currentText().isEmpty()) continue;
        // The text beside the arrow, which is about as wide as a line is high.
        const QFontMetrics fm = c->fontMetrics();
        const int need = fm.horizontalAdvance(c->currentText()) + 2 * fm.height();
        if (c->width() < need) report("combo", c->currentText(), need, c->width());
    }
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        // A text shown and not typed (a path) is whole in its box, or in
        // the box's tool tip.
        if (!e->isVisibleTo(window) || e->text().isEmpty() || (e->isEnabled() && !e->isReadOnly()))
            continue;
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        const int has = e->width() - 2 * e->fontMetrics().averageCharWidth();
        if (has < need && e->toolTip() != e->text()) report("shown text", e->text(), need, has);
    }
    for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>()) {
        // A pane of fixed-pitch lines (a byte dump) shows each line whole.
        const QFontMetrics fm = e->fontMetrics();
        const bool fixedPitch = fm.horizontalAdvance('i') == fm.horizontalAdvance('W');
        if (!e->isVisibleTo(window) || !fixedPitch) continue;
        const QTextDocument* d = e->document();
        if (d->lineCount() > d->blockCount())
            report("lines wrapped in", e->toPlainText().section('\n', 0, 0), d->lineCount(),
                   d->blockCount());
    }
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        if (!v->isVisibleTo(window) || !v->model()) continue;
        QHeaderView* header = nullptr;
        if (auto* t = qobject_cast<QTableView*>(v)) header = t->horizontalHeader();
        if (auto* t = qobject_cast<QTreeView*>(v)) header = t->header();
        if (!header || header->isHidden()) continue;
        const QAbstractItemModel* m = v->model();
        const int margin = 2 * v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < m->columnCount(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            const int need = header->fontMetrics().horizontalAdvance(title) + margin;
            if (header->sectionSize(c) < need)
                report("column title", title, need, header->sectionSize(c));
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->index(r, c).data().toString();
                const int textNeed = v->fontMetrics().horizontalAdvance(text);
                if (header->sectionSize(c) < textNeed)
                    report("cell", text, textNeed, header->sectionSize(c));
            }
        }
        // Every column in sight: a table the window could show whole
        // needs no scrolling to read.
        if (header->length() > v->viewport()->width() &&
            window->width() < window->screen()->availableGeometry().width() * 2 / 3)
            report("columns of", v->objectName(), header->length(), v->viewport()->width());
    }
    return cut;
}

}  // namespace morvelin::testing
