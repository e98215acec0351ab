// Shared set-up of the Nodrel tests: a small module database, a scripted
// Ui, a settings file of the test's own and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"

namespace morvelin::testing {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

class NodrelTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / "morvelin-nodrel-tests" /
              (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetSettingsPath((dir / "test.ini").string());
        NdrDbase::ResetHeadOperatorChoice();
        SetGlobalVisibilityLevel(0);
        ASSERT_TRUE(db.LoadDatabase(std::string(MORVELIN_TEST_DATA) + "/nodrel/test_dbase.txt", 0));
        db.AddNodeOperators();
        program = std::make_unique<NdrFile>(db);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Reads plain text into `program` and resolves its connections.
    int Read(const std::string& text, bool resolve = true) {
        const int n = ReadProgramText(text, &db, false, *program);
        if (resolve && n) program->ResolveConnections(true);
        return n;
    }
    std::string Text() const { return ProgramText(*program); }
    Module* M(size_t i) const { return program->At(i); }
    ModuleField* F(const char* module, const char* field) const {
        Module* m = program->FindModule(module);
        return m ? FindFieldByAttribute(field, AttributeCode::NAME, *m) : nullptr;
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    ScriptedUi ui;
    NdrDbase db;
    std::unique_ptr<NdrFile> program;
    std::filesystem::path dir;
};

// A small program in plain form: head, a knob, a filter fed by the head's
// left input and the knob, a mixer with two channels, a tap delay, tail.
inline const char* kSmallProgram =
    "HEADM adc \"My prog\" tag filt-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT filt adc-left k1-out 1.5 \"low pass\" ;=125,50,100,0\r\n"
    "MIX mix 2 filt-out 0.5 adc-right 0.7\r\n"
    "TAPS del  10 20\r\n"
    "TAIL tail\r\n";

}  // namespace morvelin::testing
