// Two running editors and one clipboard (run under Xvfb): "copy FILE"
// copies two modules of the program and keeps the clipboard for a few
// seconds; "paste" pastes into a new program and prints its instance
// names. Shows that the private "Nodrel Module" format crosses processes.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>
#include <cstdio>

#include "core/commands/commands.h"
#include "core/edit/clipboard.h"
#include "core/io/program_folder.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/app/qt_ui.h"
#include "gui/textview/morvelin_view.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) return 2;
    const bool copy = args[1] == QLatin1String("copy");
    morvelin::SetProgramFolder(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());
    morvelin::CMorvelinApp morvelinApp;
    if (!morvelinApp.InitInstance(copy && args.size() > 2 ? QStringList{args[2]} : QStringList{}))
        return 1;
    morvelin::CMainFrame* frame = morvelinApp.MainFrame();
    QTimer::singleShot(300, [&] {
        morvelin::ProgramView* view = frame->ActiveView();
        morvelin::NdrFile* p = view ? view->GetDocument()->Program() : nullptr;
        if (!p || (copy && p->Count() < 4)) {
            QApplication::exit(4);
            return;
        }
        if (copy) {
            view->Selection().SelectModule(p->At(2), 0);
            view->Selection().SelectModule(p->At(3), morvelin::kKeyShift);
            frame->RouteCommand(morvelin::cmd::kEditCopy);
            std::printf("copied\n");
            std::fflush(stdout);
            QTimer::singleShot(4000, [] { QApplication::exit(0); });
            return;
        }
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        std::printf("formats: %s\n",
                    mime ? qPrintable(mime->formats().join(QLatin1Char(' '))) : "(none)");
        frame->RouteCommand(morvelin::cmd::kEditPaste);
        for (const auto& m : p->modules()) std::printf("%s ", morvelin::InstanceName(*m).c_str());
        std::printf("\n");
        std::fflush(stdout);
        QApplication::exit(0);
    });
    const int rc = QApplication::exec();
    for (const auto& d : morvelinApp.Documents()) d->SetModifiedFlag(false);
    frame->close();
    return rc;
}
