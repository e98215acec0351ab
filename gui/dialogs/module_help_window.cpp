/*
 * Turns a ModuleHelp into a window with a title, a description and a table with one row per field.
 * ShowOperator() and ShowModule() gather the help in their own ways and meet in open(), which
 * shows either the window or an error box. The constructor copies the texts into widgets, so the
 * help may be a local of the caller. Its sizing steps depend on their order: fill the table, fit
 * the columns, measure, then stretch.
 */
#include "gui/dialogs/module_help_window.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/program/module.h"
#include "core/ui/ui.h"
#include "gui/app/qt_ui.h"

namespace morvelin {

namespace {

// The size that shows every cell of a table.
QSize TableContentSize(const QTableWidget& table) {
    // Each column as wide as its contents made it.
    int width = 0;
    for (int c = 0; c < table.columnCount(); ++c) width += table.columnWidth(c);
    // The header has not been laid out yet, so its size hint is used instead of its present
    // height.
    int height = table.horizontalHeader()->sizeHint().height();
    for (int r = 0; r < table.rowCount(); ++r) height += table.rowHeight(r);
    const int frame = 2 * table.frameWidth();
    // Room for a vertical scroll bar is kept even if none appears. Columns adding up to 530 with a
    // frame of 1 and a bar of 16 give 530 + 2 + 16 = 548.
    const int bar = table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
    return QSize(width + frame + bar, height + frame);
}

}  // namespace

ModuleHelpWindow::ModuleHelpWindow(const ModuleHelp& help, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ModuleHelp"));
    setWindowTitle(QStringLiteral("Module Info - ") + toQ(help.title));
    setSizeGripEnabled(true);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("helpTitle"));
    // Plain text keeps a "<" or "&" in the module's texts from being read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setText(toQ(help.title) +
                   (help.className.empty()
                        ? QString()
                        : QStringLiteral("  (") + toQ(help.className) + QStringLiteral(")")));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto* desc = new QLabel(this);
    desc->setObjectName(QStringLiteral("helpDescription"));
    desc->setTextFormat(Qt::PlainText);
    desc->setWordWrap(true);
    desc->setText(help.description.empty() ? QStringLiteral("(no description)")
                                           : toQ(help.description));

    // The six columns are tied by position to the header labels and the cells array below; a new
    // column has to be added to all of them.
    m_Table = new QTableWidget(int(help.fields.size()), 6, this);
    m_Table->setObjectName(QStringLiteral("fieldTable"));
    m_Table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"),
                                        QStringLiteral("Limits"), QStringLiteral("Default"),
                                        QStringLiteral("Description"), QStringLiteral("Group")});
    m_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Table->verticalHeader()->hide();
    for (int r = 0; r < int(help.fields.size()); ++r) {
        const HelpFieldRow& row = help.fields[size_t(r)];
        const std::string cells[6] = {row.name,         row.type,        row.limits,
                                      row.defaultValue, row.description, row.group};
        for (int c = 0; c < 6; ++c) m_Table->setItem(r, c, new QTableWidgetItem(toQ(cells[c])));
    }
    // Every column as wide as its texts; the last one then takes what
    // the window has over.
    m_Table->resizeColumnsToContents();
    // Measured before the last column stretches, because its width would then depend on the window
    // and no longer on its texts.
    const QSize content = TableContentSize(*m_Table);
    m_Table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* col = new QVBoxLayout(this);
    col->addWidget(title);
    col->addWidget(desc);
    col->addWidget(m_Table, 1);
    col->addWidget(buttons);
    // The window opens large enough for the whole table (up to the share
    // of the screen a window takes at first), so no text of it is cut.
    m_Table->setMinimumSize(content);
    adjustSize();
    // The minimum served only to make adjustSize() count the whole table. Left in place, it would
    // keep the user from making the window smaller.
    m_Table->setMinimumSize(0, 0);
    // Each side is raised on its own: 900 by 300 becomes 900 by 360, and a larger window stays as
    // it is.
    resize(size().expandedTo(QSize(620, 360)));
}

// A null result means the user has already been told, so callers need no message of their own.
ModuleHelpWindow* ModuleHelpWindow::open(bool ok, const ModuleHelp& help, QWidget* parent) {
    if (!ok) {
        messageBox(kModulesHelpText, kNoModuleHelpCaption, BoxIcon::Error, BoxButtons::Ok);
        return nullptr;
    }
    auto* w = new ModuleHelpWindow(help, parent);
    // Closing the window deletes it, so a caller must not keep the returned pointer beyond that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

ModuleHelpWindow* ModuleHelpWindow::ShowOperator(const OperatorDesc* op, QWidget* parent) {
    ModuleHelp help;
    const bool ok = OperatorHelp(op, help);
    return open(ok, help, parent);
}

// Takes its help from the module itself, where ShowOperator() starts from a database description.
ModuleHelpWindow* ModuleHelpWindow::ShowModule(const Module& module, QWidget* parent) {
    ModuleHelp help;
    const bool ok = ModuleHelpFor(module, help);
    return open(ok, help, parent);
}

}  // namespace morvelin
