#include "gui/moduleeditors/specifier_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "core/program/module.h"
#include "core/settings/setting_names.h"
#include "core/textview/module_selection.h"
#include "core/undo/undo.h"
#include "gui/dialogs/module_help_window.h"
#include "gui/moduleeditors/grid_window.h"
#include "gui/prefs/window_placement.h"

namespace morvelin {

namespace {

QPushButton* SmallButton(const QString& text, const char* id, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(std::max(34, b->fontMetrics().horizontalAdvance(text) + 14));
    return b;
}

}  // namespace

SpecDialog::SpecDialog(SpecViewHost* view, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_View(view),
      m_Model(std::make_unique<SpecGrid>(static_cast<SpecHost*>(this))) {
    setObjectName(QStringLiteral("110"));
    setWindowTitle(QString::fromLatin1(kSpecDialogCaption));
    setModal(false);
    setSizeGripEnabled(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    m_Plus = SmallButton(QStringLiteral("++"), "1026", this);
    m_Minus = SmallButton(QStringLiteral("--"), "1027", this);
    m_Info = SmallButton(QStringLiteral("Info"), "1028", this);
    buttons->addWidget(m_Plus);
    buttons->addWidget(m_Minus);
    buttons->addSpacing(6);
    buttons->addWidget(m_Info);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_Grid = new GridWind(m_Model.get(), kSpecDialogName, this);
    m_Grid->SetHistory([this] { return m_View ? m_View->SpecHistory() : nullptr; });
    layout->addWidget(m_Grid, 1);
    m_Plus->hide();
    m_Minus->hide();
    connect(m_Plus, &QPushButton::clicked, this, [this] { m_Model->CountButton(true); });
    connect(m_Minus, &QPushButton::clicked, this, [this] { m_Model->CountButton(false); });
    connect(m_Info, &QPushButton::clicked, this, &SpecDialog::info);

    // Seven columns of the default width fit at first; the user's own
    // placement wins, widened where the columns' texts need it.
    resize(7 * 100 + 80, 240);
    new WindowPlacement(this, kSpecDialogPlacementKey);
}

int SpecDialog::tableWidth() const {
    int columns = 0;
    for (int c = 0; c < m_Model->ColumnCount(); ++c) columns += m_Model->GetColumnWidth(c);
    // Beside the table: the buttons' column, the margins, the table's
    // frame and room for its vertical scroll bar.
    if (layout()) layout()->activate();
    const int around = width() - m_Grid->width() + 2 * m_Grid->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_Grid);
    const int want = columns + around + 1;
    const QScreen* s = screen();
    return s ? std::min(want, s->availableGeometry().width()) : want;
}

void SpecDialog::showEvent(QShowEvent* event) {
    // Each time it shows, the display is at least as wide as its columns
    // need (as far as the screen allows), however narrow it was left.
    const int want = tableWidth();
    if (want > width()) {
        resize(want, height());
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            if (x() + want > area.right()) move(std::max(area.left(), area.right() - want), y());
        }
    }
    QDialog::showEvent(event);
}

SpecDialog::~SpecDialog() {
    // The view commits a typed value whenever its document is saved or its
    // window closed (CommitEdit). What is still open now goes with the
    // window: applying it would change a program whose windows are being
    // taken down.
    m_View = nullptr;
    m_Model->EndEdit(false);
    delete m_Grid;
    m_Grid = nullptr;
}

void SpecDialog::Refresh(const ModuleSelection& selection, NdrFile* program) {
    if (m_InRequest) return;
    // A refresh commits an open edit into the view's document.
    HistoryScope scope(m_View ? m_View->SpecHistory() : nullptr);
    m_Model->Refresh(selection, program);
}

void SpecDialog::CommitEdit() {
    if (m_InRequest) return;
    HistoryScope scope(m_View ? m_View->SpecHistory() : nullptr);
    m_Model->EndEdit(true);
}

bool SpecDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_View) m_View->SpecActivated();
    return QDialog::event(event);
}

void SpecDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the table and its editor: the window
    // neither closes nor presses a button on them.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SpecDialog::ValueChanged(bool modified) {
    m_InRequest = true;
    if (m_View) m_View->SpecValueChanged(modified);
    m_InRequest = false;
    if (m_Grid) m_Grid->Redraw();
}

void SpecDialog::PointAt(int action, ModuleField* field) {
    m_InRequest = true;
    if (m_View) m_View->SpecPointAt(action, field);
    m_InRequest = false;
}

void SpecDialog::RunViewCommand(int id) {
    m_InRequest = true;
    if (m_View) m_View->OnCommand(id);
    m_InRequest = false;
}

void SpecDialog::ShowCountButtons(bool plus, bool minus) {
    m_Plus->setVisible(plus);
    m_Minus->setVisible(minus);
}

void SpecDialog::HideDisplay() { hide(); }

void SpecDialog::info() {
    if (Module* m = m_Model->ShownModule()) ModuleHelpWindow::ShowModule(*m, this);
}

}  // namespace morvelin
