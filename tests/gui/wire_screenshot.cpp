// Saves a picture of the whole screen while the editor shows a menu of a
// program window or a dialog (run under Xvfb, where pop-up menus are
// windows of their own): gui_wire_screenshot OUT.png menu|dialog FILE.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "core/commands/commands.h"
#include "core/io/program_folder.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/textview/morvelin_view.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    if (args.size() < 4) return 2;
    const QString out = args[1];
    const bool dialog = args[2] == QLatin1String("dialog");
    morvelin::SetProgramFolder(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());
    morvelin::CMorvelinApp morvelinApp;
    if (!morvelinApp.InitInstance({args[3]})) return 1;
    morvelin::CMainFrame* frame = morvelinApp.MainFrame();
    frame->move(0, 0);
    frame->resize(1100, 700);
    if (auto* w = frame->MdiArea()->activeSubWindow()) w->showMaximized();
    int rc = 0;
    auto grab = [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1100, 700);
        if (!shot.save(out)) rc = 3;
        // The dialog or menu goes first; the frame closes once the command
        // that showed it has returned.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QTimer::singleShot(0, [&] {
            frame->close();
            QApplication::exit(rc);
        });
    };
    QTimer::singleShot(400, [&] {
        auto* view = qobject_cast<morvelin::CMorvelinView*>(frame->ActiveView());
        if (!view) {
            QApplication::exit(4);
            return;
        }
        view->RefreshLayout();
        // Select the fourth line's module, as a click would.
        const auto& lines = view->Layout().Lines();
        if (lines.size() > 4) view->Selection().SelectModule(lines[4].module.get(), 0);
        view->viewport()->update();
        frame->UpdateCommandStates();
        QTimer::singleShot(600, grab);
        if (dialog) {
            frame->RouteCommand(morvelin::cmd::kAddModule);  // modal: grab runs meanwhile
            return;
        }
        QMenu* edit = frame->FindMenu(QStringLiteral("edit"));
        QAction* title = edit ? edit->menuAction() : nullptr;
        const QRect r = title ? frame->menuBar()->actionGeometry(title) : QRect();
        if (edit) edit->popup(frame->menuBar()->mapToGlobal(r.bottomLeft()));
    });
    return QApplication::exec();
}
