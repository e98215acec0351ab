// Shared set-up of the graphic-view tests: the program fixture with the
// editing test database, and one program read from plain text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/dbase/ndr_dbase.h"
#include "core/graphic/graphic_layout.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "tests/support/program_fixture.h"

namespace morvelin::testing {

// Gives a test one program read from text and a layout built from it. Load fills the program that
// SetUp made, Build lays it out, and the lookups take instance names. The lookups read the program
// itself, so At shows a moved box without another Build.
class GraphicTest : public ProgramFixture {
public:
    GraphicTest() : ProgramFixture("edit/edit_dbase.txt") {}
    void SetUp() override {
        ProgramFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here.
        if (HasFatalFailure()) return;
        program = std::make_unique<NdrFile>(db);
    }
    void TearDown() override {
        // The program was constructed on db, so it goes before the base fixture is torn down.
        program.reset();
        ProgramFixture::TearDown();
    }
    void Load(const std::string& text) {
        ASSERT_GT(ReadProgramText(text, &db, false, *program), 0);
        ResolveConnections(*program, true);
        // A failed assertion leaves only Load; the calling test runs on.
        ASSERT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    }
    Module* M(const std::string& name) const { return program->FindModule(name); }
    ModuleField* F(const std::string& module, const std::string& field) const {
        Module* m = M(module);
        // An unknown module gives null rather than a crash.
        return m ? FindFieldByAttribute(field, AttributeCode::NAME, *m) : nullptr;
    }
    // The box's top-left corner as "x,y".
    std::string At(const std::string& name) const {
        const Module* m = M(name);
        if (!m) return "?";
        return std::to_string(m->m_Box.left) + "," + std::to_string(m->m_Box.top);
    }
    void Build(GraphicOptions o = {}) { layout.Build(*program, o); }

    std::unique_ptr<NdrFile> program;
    GraphicLayout layout;
};

}  // namespace morvelin::testing
