// The editor's entry point: the application object runs the start-up and
// the event loop; files named on the command line are opened, or handed
// to the editor this user already runs.
#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dbase/database_file.h"
#include "core/io/program_folder.h"
#include "gui/app/editor_handoff.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/ui_texts.h"
#include "gui/graphic/picture_export.h"

namespace {

void printHelp() {
    std::printf(
        "Usage: morvelin [--new-instance] [FILE...]\n"
        "       morvelin --export-picture OUT.png|OUT.svg|OUT.pdf FILE\n"
        "       morvelin --help | --version\n"
        "\n"
        "The editor of Nodrel programs (.ndr, .ndx) for the Vortan.\n"
        "\n"
        "  FILE...           open each file; with none, a new program\n"
        "  --new-instance    start an editor of its own; without it, while this\n"
        "                    user runs an editor, the files are handed to that one\n"
        "                    and it comes to the front\n"
        "  --export-picture  write the graphic of FILE as PNG, SVG or PDF and exit\n"
        "                    (no display needed)\n"
        "  --help            show this text and exit\n"
        "  --version         show the version and exit\n"
        "\n"
        "MORVELIN_INI names another settings file; MORVELIN_NEW_INSTANCE=1 is the\n"
        "same as --new-instance.\n"
        "\n"
        "%s",
        morvelin::DataLocationsText().c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer before anything else: no display, no
    // window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvelin %s\n", morvelin::ProgramVersion());
            return 0;
        }
    }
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
    const char* newInstanceEnv = std::getenv("MORVELIN_NEW_INSTANCE");
    bool newInstance = newInstanceEnv && std::strcmp(newInstanceEnv, "1") == 0;
    if (files.removeAll(QStringLiteral("--new-instance")) > 0) newInstance = true;

    // One editor per user: the files go to the one running, if any.
    morvelin::EditorHandoff handoff;
    if (!newInstance && handoff.HandOff(files)) return 0;

    morvelin::CMorvelinApp morvelinApp;  // also registers the compiled-in resources
    // The catalog of the user's language, where one is shipped.
    morvelin::LoadTranslations();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvelin/morvelin-256.png")));
    // Closing the main window ends the run, whatever other windows are
    // still counted as open.
    QObject::connect(&morvelinApp, &morvelin::CMorvelinApp::runEnded, &app,
                     [] { QCoreApplication::exit(0); });
    // Listening starts before the start-up's boxes: files handed over
    // meanwhile wait until the editor can open them.
    if (!newInstance && handoff.Listen())
        QObject::connect(&handoff, &morvelin::EditorHandoff::filesReceived, &morvelinApp,
                         &morvelin::CMorvelinApp::OpenHandedFiles);
    if (!morvelinApp.InitInstance(files)) return 1;
    const int rc = app.exec();
    morvelinApp.ExitInstance();
    return rc;
}
