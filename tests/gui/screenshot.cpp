// Starts the editor with the programs named, lets it paint, and saves a
// picture of the main window: gui_screenshot OUT.png [--select N]
// [--field N] [--zoom N] [--tile] FILE...  (--select clicks the name on
// line N of the active window, --field then selects that line's N-th
// field, --zoom zooms in N times, --tile shows all windows side by side).
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "core/io/program_folder.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/textview/morvelin_view.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) return 2;
    const QString out = args.takeFirst();
    int select = -1, field = -1, zoom = 0;
    bool tile = false;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--select") && i + 1 < args.size())
            select = args[++i].toInt();
        else if (args[i] == QLatin1String("--field") && i + 1 < args.size())
            field = args[++i].toInt();
        else if (args[i] == QLatin1String("--zoom") && i + 1 < args.size())
            zoom = args[++i].toInt();
        else if (args[i] == QLatin1String("--tile"))
            tile = true;
        else
            files << args[i];
    }
    morvelin::SetProgramFolder(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString());
    morvelin::CMorvelinApp morvelinApp;
    if (!morvelinApp.InitInstance(files)) return 1;
    morvelin::CMainFrame* frame = morvelinApp.MainFrame();
    frame->resize(1200, 760);
    if (tile)
        frame->MdiArea()->tileSubWindows();
    else if (auto* w = frame->MdiArea()->activeSubWindow())
        w->showMaximized();
    int rc = 0;
    QTimer::singleShot(300, [&] {
        auto* view = qobject_cast<morvelin::CMorvelinView*>(frame->ActiveView());
        if (view) {
            for (int i = 0; i < zoom; ++i) view->ZoomIn();
            view->RefreshLayout();
            const auto& lines = view->Layout().Lines();
            if (select >= 0 && select < static_cast<int>(lines.size())) {
                const auto& line = lines[static_cast<size_t>(select)];
                int item = 0;
                for (const auto& it : line.items) {
                    if (field >= 0 && it.kind == morvelin::TextItemKind::Field && item++ == field) {
                        view->Selection().SelectField(it.field.get());
                        break;
                    }
                    if (field < 0 && it.kind == morvelin::TextItemKind::Name) {
                        view->Selection().SelectModule(it.module.get(), 0);
                        break;
                    }
                }
                view->viewport()->update();
            }
        }
        QTimer::singleShot(300, [&] {
            if (!frame->grab().save(out)) rc = 3;
            frame->close();
            QApplication::quit();
        });
    });
    QApplication::exec();
    return rc;
}
