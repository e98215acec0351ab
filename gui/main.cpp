// The editor's entry point: the application object runs the start-up and
// the event loop; files named on the command line are opened.
#include <QApplication>
#include <QIcon>
#include <clocale>

#include "core/app/program_folder.h"
#include "gui/app/morvelin_app.h"

int main(int argc, char* argv[]) {
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    // Qt takes the number format from the environment; the core reads and
    // writes numbers in files and fields with the C conventions ("1.5"), so
    // keep those whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");
    morvelin::CMorvelinApp::SetApplicationNames();
    morvelin::SetProgramFolder(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());

    QStringList files = QApplication::arguments();
    files.removeFirst();
    morvelin::CMorvelinApp morvelinApp;  // also registers the compiled-in resources
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvelin/morvelin-256.png")));
    if (!morvelinApp.InitInstance(files)) return 1;
    const int rc = app.exec();
    morvelinApp.ExitInstance();
    return rc;
}
