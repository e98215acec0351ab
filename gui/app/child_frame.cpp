#include "gui/app/child_frame.h"

#include <QApplication>
#include <QCloseEvent>

#include "core/document/document_rules.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/moduleeditors/grid_window.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "gui/textview/program_view.h"

namespace morvelin {

CChildFrame::CChildFrame(ProgramView* view) : m_View(view) {
    setObjectName(QStringLiteral("ChildFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    CMorvelinDoc* doc = view->GetDocument();
    connect(doc, &CMorvelinDoc::titleChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
}

void CChildFrame::SwapView(ProgramView* view) {
    ProgramView* old = m_View;
    if (!old || !view || view == old) return;
    // The focus in the view, or in its specifier display, stays there.
    // (A command from the view's context menu comes while the menu has it:
    // the window's own focus widget counts then.)
    QWidget* focus = QApplication::focusWidget();
    const auto inOld = [old](QWidget* w) { return w && (w == old || old->isAncestorOf(w)); };
    const bool focused = inOld(focus) || inOld(window()->focusWidget());
    SpecDialog* display = old->SpecifierDisplay();
    const bool displayFocused = focus && display && display->isAncestorOf(focus);
    const QRect at = old->geometry();
    view->setParent(this);
    view->setGeometry(at);
    view->show();
    setWidget(view);
    m_View = view;
    view->TakeOver(*old);
    old->Retire();
    // Kept until it goes: a window closed before then takes it along.
    old->setParent(this);
    if (focused) view->setFocus();
    if (SpecDialog* d = view->SpecifierDisplay(); displayFocused && d && d->isVisible()) {
        d->activateWindow();
        if (QWidget* grid = d->GridWindow()) grid->setFocus();
    }
    UpdateTitle();
}

void CChildFrame::UpdateTitle() {
    if (!m_View) return;
    CMorvelinDoc* doc = m_View->GetDocument();
    QString title = toQ(doc->GetTitle());
    const int n = static_cast<int>(doc->Views().size());
    if (n > 1) title += QStringLiteral(":%1").arg(doc->Views().indexOf(m_View) + 1);
    if (doc->ShowsReadOnly()) title += QString::fromLatin1(kReadOnlyMark);
    setWindowTitle(title);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    CMorvelinDoc* doc = m_View->GetDocument();
    const bool last = doc->Views().size() <= 1;
    // A value typed into this window counts before the save question; a
    // refused one keeps the window open. The SuperModule windows opened
    // from this document close before it is asked.
    if (!m_View->CommitFieldEdit()) {
        event->ignore();
        return;
    }
    if (last)
        if (CMorvelinApp* app = CMorvelinApp::Instance();
            app && !app->CloseSuperModuleEditors(doc)) {
            event->ignore();
            return;
        }
    if (last && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    // The view leaves its document now; the last one releases it.
    doc->disconnect(this);
    setWidget(nullptr);
    delete m_View;
    m_View = nullptr;
    if (last) {
        if (CMorvelinApp* app = CMorvelinApp::Instance()) app->DocumentClosed(doc);
    } else {
        for (ProgramView* v : doc->Views())
            if (auto* c = qobject_cast<CChildFrame*>(v->parentWidget())) c->UpdateTitle();
    }
}

}  // namespace morvelin
