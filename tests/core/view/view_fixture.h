// Shared set-up of the view tests: the small test database, a scripted
// Ui, a settings file and a scratch folder of the test's own, and a font
// of fixed metrics (6 units per character, lines 10 high).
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
#include "core/prefs/colours.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "core/view/module_selection.h"
#include "core/view/text_layout.h"

namespace morvelin::testing {

inline std::string ReadTextFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void WriteTextFile(const std::string& p, const std::string& data) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

class FixedMetrics : public TextMetrics {
public:
    int TextWidth(const std::string& t) const override { return 6 * static_cast<int>(t.size()); }
    int TextHeight(const std::string&) const override { return 10; }
};

// Head, a knob, a filter fed by the head's left input and the knob, a
// mixer with two channels, a tap delay with a hidden count, tail.
inline const char* kViewProgram =
    "HEADM adc \"My prog\" tag filt-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT filt adc-left k1-out 1.5 \"low pass\"\r\n"
    "MIX mix 2 filt-out 0.5 adc-right 0.7\r\n"
    "TAPS del  10 20\r\n"
    "TAIL tail\r\n";

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / "morvelin-view-tests" /
              (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetSettingsPath((dir / "test.ini").string());
        ResetDrawColours();
        NdrDbase::ResetHeadOperatorChoice();
        SetGlobalVisibilityLevel(0);
        ASSERT_TRUE(db.LoadDatabase(std::string(MORVELIN_TEST_DATA) + "/nodrel/test_dbase.txt", 0));
        db.AddNodeOperators();
        program = std::make_unique<NdrFile>(db);
        SetCurrentUndoGroup(nullptr);
        history = std::make_unique<UndoGroup>(std::string(), false);
    }
    void TearDown() override {
        SetCurrentUndoGroup(nullptr);
        SetGlobalVisibilityLevel(0);
        std::filesystem::remove_all(dir);
    }

    void Read(const std::string& text) {
        SuppressUndo quiet;
        ASSERT_GT(ReadProgramText(text, &db, false, *program), 0);
        program->ResolveConnections(true);
    }
    void Layout(TextLayoutOptions opt = {}) { layout.Build(*program, &selection, metrics, opt); }
    Module* M(const char* name) const { return program->FindModule(name); }
    ModuleField* F(const char* module, const char* field) const {
        Module* m = program->FindModule(module);
        return m ? FindFieldByAttribute(field, AttributeCode::NAME, *m) : nullptr;
    }
    // The middle of a module's name or of a field, as laid out last.
    LPoint NameAt(const char* module) const {
        const TextLine* l = layout.LineOf(M(module));
        EXPECT_NE(l, nullptr) << module;
        return l ? LPoint{l->nameRect.left + 1, l->nameRect.top + 1} : LPoint{};
    }
    LPoint FieldAt(const char* module, const char* field) const {
        const LRect r = layout.FieldRect(F(module, field));
        EXPECT_FALSE(r.isEmpty()) << module << "." << field;
        return {r.left + 1, r.top + 1};
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (const auto& m : program->modules()) names.push_back(InstanceName(*m));
        return names;
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    ScriptedUi ui;
    NdrDbase db;
    std::unique_ptr<NdrFile> program;
    std::unique_ptr<UndoGroup> history;
    ModuleSelection selection;
    TextLayout layout;
    FixedMetrics metrics;
    std::filesystem::path dir;
};

}  // namespace morvelin::testing
