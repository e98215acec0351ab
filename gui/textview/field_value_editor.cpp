// The program views' in-place editor of a field value: a line edit over the
// field that commits on Enter, on leaving it for another widget, and on
// every close, save and command (CommitFieldEdit), and cancels on Escape.
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "core/textview/text_edit.h"
#include "core/textview/text_layout.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/textview/program_view.h"

namespace morvelin {

void ProgramView::BeginFieldEdit(ModuleField* field) {
    if (!field) return;
    const LRect fr = FieldEditArea(field);
    if (fr.isEmpty()) return;
    EnsureVisible(fr);
    const std::string value = FieldEditText(*field);
    const LRect r = FieldEditRect(fr, Geometry(), value.size());
    if (!m_Editor) {
        m_Editor = new QLineEdit(viewport());
        m_Editor->setObjectName(QStringLiteral("FieldValueEditor"));
        m_Editor->setFrame(true);
        m_Editor->installEventFilter(this);
        // A typed value is something to save: Save follows the typing.
        connect(m_Editor, &QLineEdit::textEdited, this, [] {
            if (CMorvelinApp* app = CMorvelinApp::Instance())
                if (CMainFrame* f = app->MainFrame()) f->UpdateCommandStates();
        });
    }
    QFont f = GetFont();
    f.setPixelSize(std::max(8, static_cast<int>(m_Font.m_Height * Geometry().Ratio())));
    m_Editor->setFont(f);
    QRect box(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    // Wide enough for the whole text (a comment line is long), within the
    // window.
    const int needed = QFontMetrics(f).horizontalAdvance(toQ(value)) + 16;
    if (box.width() < needed)
        box.setWidth(std::min(needed, std::max(box.width(), viewport()->width() - box.left())));
    m_Editor->setGeometry(box);
    m_EditField = LiveRef<ModuleField>(field);
    m_EditShown = value;
    m_Editor->setText(toQ(value));
    m_Editor->selectAll();
    m_Editor->show();
    m_Editor->setFocus();
}

void ProgramView::CancelFieldEdit() {
    if (!m_Editor || !m_Editor->isVisible()) return;
    m_EditField = LiveRef<ModuleField>();
    if (m_Editor->hasFocus()) setFocus();
    m_Editor->hide();
}

bool ProgramView::CommitFieldEdit() {
    // A value typed into the specifier display counts as well.
    if (m_Spec && !m_Committing) m_Spec->CommitEdit();
    if (m_Committing || !m_Editor || !m_Editor->isVisible()) return true;
    m_Committing = true;
    const QString typedText = m_Editor->text();
    const std::string typed = fromQ(typedText);
    if (m_Editor->hasFocus()) setFocus();
    m_Editor->hide();
    ModuleField* field = m_EditField.get();
    NdrFile* program = m_Document->Program();
    bool taken = true;
    if (field && program) {
        const EditResult r = morvelin::CommitFieldEdit(*program, *field, m_EditShown, typed,
                                                       m_Document->UndoHistory());
        if (r == EditResult::Applied) repaintDocument();
        taken = r != EditResult::Refused;
    }
    if (taken) {
        m_EditField = LiveRef<ModuleField>();
    } else {
        // The box has been shown: the typed text waits to be fixed.
        m_Editor->setText(typedText);
        m_Editor->show();
        m_Editor->setFocus();
        // The close or command that asked is over by then: the commands
        // show the typed text as something to save.
        QTimer::singleShot(0, this, [this] { selectionTouched(); });
    }
    m_Committing = false;
    selectionTouched();
    return taken;
}

bool ProgramView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_Editor) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape) {
                CancelFieldEdit();
                return true;
            }
            // Enter commits here; the line edit would pass the key on to
            // the view, where Enter opens the editor again.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                CommitFieldEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(event);
            // Leaving the box for another widget commits; a menu or a box
            // shown meanwhile does not.
            // Nor does the focus change a commit makes itself.
            if (!m_Committing && fe->reason() != Qt::PopupFocusReason &&
                fe->reason() != Qt::ActiveWindowFocusReason)
                QTimer::singleShot(0, this, [this] { CommitFieldEdit(); });
        }
    }
    return NScrollView::eventFilter(watched, event);
}

}  // namespace morvelin
