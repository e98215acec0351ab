// Shared set-up of the GUI tests: a settings file of the test's own, the
// demo module database next to the executables, a scratch folder, the
// application started offscreen, and a ScriptedUi over the Qt one so the
// boxes are answered and kept.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/commands/commands.h"
#include "core/io/program_folder.h"
#include "core/program/field_attributes.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"
#include "gui/app/morvelin_doc.h"
#include "gui/graphic/graphic_view.h"
#include "gui/textview/morvelin_view.h"
#include "tests/gui/modal_watchdog.h"
#include "tests/support/files.h"

namespace morvelin::testing {

// A program of the demo database: modulation knobs, a comment, an audio
// path from the head's first input through the reverb to its outputs.
inline const char* kDemoProgram =
    "HEADM adc \"Chorus demo\" demo 2 2 rev-outl rev-outr 1 adc-nullobj adc-nullobj\r\n"
    ";Modulation\r\n"
    "KNOB rate \"Rate\" 0.1 5 0.8 0\r\n"
    "KNOB depth \"Depth\" 0 1 0.4 0\r\n"
    "LFO lfo1 rate-out depth-out 0 0\r\n"
    ";Audio path\r\n"
    "LOWPASS lp adc-in1 2000\r\n"
    "CHORUS cho lp-out 3 lfo1-out 0.5\r\n"
    "DELAY dly cho-out 1000 250 0.3 0.4\r\n"
    "MIXER mix 2 cho-out 0.7 dly-out 0.5\r\n"
    "REVERB rev mix-out mix-out 0.6 0.5 0.3 20 0.25 0.5\r\n"
    "TAIL demo\r\n";

class GuiFixture {
public:
    // A fresh scratch folder and settings file; `settings` is written to it.
    // Programs are shown in the Nodrel text view ([Views] mode 0, and "as
    // Nodrel" after opening, for programs without places open as a
    // graphic) unless the settings name a mode: most suites drive the text
    // view; the graphic view's suite switches to the graphic itself.
    void start(const char* testName, const std::string& given = std::string()) {
        const std::string settings =
            given.find("[Views]") == std::string::npos ? "[Views]\nmode=0\n" + given : given;
        WatchModalWindows();
        // A folder of this process's own: test suites of other builds on
        // the machine may run the same test names at the same time.
        dir = std::filesystem::temp_directory_path() /
              ("morvelin-gui-tests-" + std::to_string(::getpid())) / testName;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The device link writes to a file unless a test chooses another
        // transport, so no test meets the first start's Comms Type dialog.
        const bool hasTransport = settings.find("CommName") != std::string::npos;
        WriteFile(path("MORVELIN.INI"),
                  hasTransport ? settings : "[Drivers]\nCommName=2\n" + settings);
        SetSettingsPath(path("MORVELIN.INI"));
        asText = ReadIntSetting(kViewsSection, kViewModeKey, -1) == 0;
        SetProgramFolder(MORVELIN_BINARY_DIR);
        WriteFile(path("demo.ndr"), kDemoProgram);
    }
    void stop() {
        // Modified documents close without a question.
        if (app) {
            for (const auto& d : app->Documents()) d->SetModifiedFlag(false);
            app->MainFrame()->close();
            app.reset();
        }
        scripted.reset();
        std::filesystem::remove_all(dir);
        std::error_code ec;
        std::filesystem::remove(dir.parent_path(), ec);  // when it is empty
    }
    // Starts the application with the files; a ScriptedUi answers and
    // keeps every box in place of the Qt message boxes.
    bool launch(const QStringList& files) {
        scripted = std::make_unique<ScriptedUi>();
        app = std::make_unique<CMorvelinApp>(false);
        if (!app->InitInstance(files)) return false;
        if (asText)
            for (const auto& d : app->Documents()) showAsText(d.get());
        if (QMdiSubWindow* w = frame()->MdiArea()->activeSubWindow()) w->showMaximized();
        frame()->activateWindow();
        if (!QTest::qWaitForWindowActive(frame())) return false;
        if (ProgramView* v = view()) v->setFocus();
        QApplication::processEvents();
        return true;
    }
    // File > Open of the path, shown as the suite's settings ask.
    CMorvelinDoc* open(const QString& file) {
        CMorvelinDoc* d = app->OpenDocumentFile(file);
        if (d && asText) showAsText(d);
        return d;
    }
    // View > "as Nodrel" for the document: the mode is the program's, so
    // every view of it gives its place to a text view.
    static void showAsText(CMorvelinDoc* d) {
        if (!d->Views().isEmpty()) d->Views().front()->OnCommand(cmd::kViewAsNodrel);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    QString qpath(const char* name) const { return QString::fromStdString(path(name)); }
    CMainFrame* frame() const { return app->MainFrame(); }
    ProgramView* view() const { return frame()->ActiveView(); }
    // The active view when it is the Nodrel text view.
    CMorvelinView* textView() const { return qobject_cast<CMorvelinView*>(view()); }
    // Whether the program in front is shown as a graphic: in view mode 2,
    // in the graphic view.
    bool graphicShown() const {
        return qobject_cast<GrafView*>(view()) && doc()->Program() &&
               doc()->Program()->GetViewMode() == ViewMode::kGraphic;
    }
    CMorvelinDoc* doc() const { return frame()->ActiveDocument(); }

    // Device position of the middle of a module's name or of a field, on
    // the line of the module with that instance name.
    QPoint namePos(const char* instance) const {
        CMorvelinView* view = textView();
        if (!view) return QPoint(-1, -1);
        view->RefreshLayout();
        for (const TextLine& l : view->Layout().Lines()) {
            Module* m = l.module.get();
            if (m && InstanceName(*m) == instance)
                return view->LogicalToDevice(l.nameRect).center();
        }
        return QPoint(-1, -1);
    }
    QPoint fieldPos(const char* instance, const char* field) const {
        CMorvelinView* view = textView();
        if (!view) return QPoint(-1, -1);
        view->RefreshLayout();
        for (const TextLine& l : view->Layout().Lines()) {
            Module* m = l.module.get();
            if (!m || InstanceName(*m) != instance) continue;
            for (const TextItem& i : l.items)
                if (i.kind == TextItemKind::Field && i.field.get() &&
                    FieldAttribute(*i.field.get(), AttributeCode::NAME) == field) {
                    LRect r = i.rect;
                    r.right = r.left + 6;  // well inside the text
                    return view->LogicalToDevice(r).center();
                }
        }
        return QPoint(-1, -1);
    }
    // The module of that instance name, or nullptr (for what may be gone).
    Module* maybeModule(const char* instance) const {
        return doc()->Program()->FindModule(instance);
    }
    // Look-ups that fail the test when they find nothing.
    Module* module(const char* instance) const {
        Module* m = maybeModule(instance);
        if (!m) QTest::qFail(("no module " + std::string(instance)).c_str(), __FILE__, __LINE__);
        return m;
    }
    ModuleField* field(const char* instance, const char* name) const {
        Module* m = module(instance);
        ModuleField* f = m ? FindFieldByAttribute(name, AttributeCode::NAME, *m) : nullptr;
        if (m && !f)
            QTest::qFail(("no field " + std::string(instance) + "." + name).c_str(), __FILE__,
                         __LINE__);
        return f;
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const auto& m : doc()->Program()->modules()) out.push_back(InstanceName(*m));
        return out;
    }

    std::filesystem::path dir;
    std::unique_ptr<CMorvelinApp> app;
    bool asText = false;  // the suite drives the text view
    std::unique_ptr<ScriptedUi> scripted;
};

}  // namespace morvelin::testing
