// Set-up shared by the editing-dialog tests: a settings file of the
// test's own, the editing test database, a program document and a
// ScriptedUi that answers and keeps every box.
#pragma once

#include <unistd.h>

#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/edit_context.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/gui/modal_watchdog.h"

namespace morvelin::testing {

inline const char* kEditGuiProgram =
    "HEADM adc \"Edit prog\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\"\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\"\r\n"
    "N_EXTCONTROL nm k1-out 2.5 3845 1792\r\n"
    "TAIL tail\r\n";

struct EditGuiFixture {
    void start(const char* name) {
        WatchModalWindows();
        // A folder of this process's own (other builds may run the same
        // test names at the same time).
        dir = std::filesystem::temp_directory_path() /
              ("morvelin-edit-gui-tests-" + std::to_string(::getpid())) / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetSettingsPath((dir / "test.ini").string());
        NdrDbase::ResetHeadOperatorChoice();
        SetGlobalVisibilityLevel(0);
        ui = std::make_unique<ScriptedUi>();
        db = std::make_unique<NdrDbase>();
        QVERIFY(db->LoadDatabase(std::string(MORVELIN_TEST_DATA) + "/edit/edit_dbase.txt", 0));
        db->AddNodeOperators();
        program = std::make_unique<NdrFile>(*db);
        QVERIFY(ReadProgramText(kEditGuiProgram, db.get(), false, *program) > 0);
        ResolveConnections(*program, true);
        doc = std::make_unique<SimpleEditDocument>(*program);
        QVERIFY(ui->boxes.empty());
    }
    void stop() {
        doc.reset();
        program.reset();
        db.reset();
        ui.reset();
        SetSettingsPath("");
        std::filesystem::remove_all(dir);
    }
    // The named field of the named module; a failure when there is none.
    ModuleField* F(const char* module, const char* field) const {
        Module* m = program->FindModule(module);
        ModuleField* f = m ? FindFieldByAttribute(field, AttributeCode::NAME, *m) : nullptr;
        if (!f)
            QTest::qFail(("no field " + std::string(module) + "." + field).c_str(), __FILE__,
                         __LINE__);
        return f;
    }

    std::filesystem::path dir;
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<NdrDbase> db;
    std::unique_ptr<NdrFile> program;
    std::unique_ptr<SimpleEditDocument> doc;
};

}  // namespace morvelin::testing
