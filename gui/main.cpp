// The editor's entry point: the application object runs the start-up and
// the event loop; files named on the command line are opened.
#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/io/program_folder.h"
#include "gui/app/morvelin_app.h"
#include "gui/graphic/picture_export.h"

int main(int argc, char* argv[]) {
    // morvelin --export-picture OUT FILE: write the graphic and exit. No
    // display is needed: without one the offscreen platform draws.
    const bool exportPicture = argc >= 2 && std::strcmp(argv[1], "--export-picture") == 0;
    if (exportPicture) {
        if (argc != 4) {
            std::fprintf(stderr, "usage: morvelin --export-picture OUT.png|OUT.svg|OUT.pdf FILE\n");
            return 2;
        }
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
            !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    // Qt takes the number format from the environment; the core reads and
    // writes numbers in files and fields with the C conventions ("1.5"), so
    // keep those whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");
    morvelin::CMorvelinApp::SetApplicationNames();
    morvelin::SetProgramFolder(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());

    if (exportPicture) return morvelin::RunExportPicture(argv[2], argv[3]);

    QStringList files = QApplication::arguments();
    files.removeFirst();
    morvelin::CMorvelinApp morvelinApp;  // also registers the compiled-in resources
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvelin/morvelin-256.png")));
    if (!morvelinApp.InitInstance(files)) return 1;
    const int rc = app.exec();
    morvelinApp.ExitInstance();
    return rc;
}
