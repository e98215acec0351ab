// The set-up every program test starts from: a scratch folder and a
// settings file of the test's own, a scripted Ui, a module database from
// tests/data, and look-ups of modules and fields that fail the test when
// they find nothing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/dbase/ndr_dbase.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"

namespace morvelin::testing {

// The module of that instance name; a failure of the test when there is
// none (FindModuleIn is the look-up that may find nothing).
inline Module* FindModuleIn(NdrFile& program, const std::string& name) {
    return program.FindModule(name);
}
inline Module* RequireModule(NdrFile& program, const std::string& name) {
    Module* m = program.FindModule(name);
    EXPECT_NE(m, nullptr) << "no module " << name;
    return m;
}
// The field of that name in the named module, or nullptr.
inline ModuleField* FindFieldIn(NdrFile& program, const std::string& module,
                                const std::string& field) {
    Module* m = program.FindModule(module);
    return m ? FindFieldByAttribute(field, AttributeCode::NAME, *m) : nullptr;
}
inline ModuleField* RequireField(NdrFile& program, const std::string& module,
                                 const std::string& field) {
    ModuleField* f = FindFieldIn(program, module, field);
    EXPECT_NE(f, nullptr) << "no field " << module << "." << field;
    return f;
}

class ProgramFixture : public ::testing::Test {
public:
    // `database`: a description file under tests/data, or a whole path.
    explicit ProgramFixture(std::string database = "nodrel/test_dbase.txt")
        : m_Database(std::move(database)) {}

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / "morvelin-tests" /
              (std::string(info->test_suite_name()) + "." + info->name() + "." +
               std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetSettingsPath((dir / "test.ini").string());
        NdrDbase::ResetHeadOperatorChoice();
        SetGlobalVisibilityLevel(0);
        const std::string file = m_Database.front() == '/'
                                     ? m_Database
                                     : std::string(MORVELIN_TEST_DATA) + "/" + m_Database;
        ASSERT_TRUE(db.LoadDatabase(file, 0)) << db.LastError();
        db.AddNodeOperators();
    }
    void TearDown() override {
        SetGlobalVisibilityLevel(0);
        SetSettingsPath("");
        std::filesystem::remove_all(dir);
    }

    // A path inside the scratch folder.
    std::string Path(const char* name) const { return (dir / name).string(); }

    ScriptedUi ui;
    NdrDbase db;
    std::filesystem::path dir;

private:
    std::string m_Database;
};

}  // namespace morvelin::testing
