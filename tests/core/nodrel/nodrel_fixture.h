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
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/support/box_checks.h"
#include "tests/support/files.h"
#include "tests/support/program_fixture.h"

namespace morvelin::testing {

class NodrelTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        program = std::make_unique<NdrFile>(db);
    }

    // Reads plain text into `program` and resolves its connections.
    int Read(const std::string& text, bool resolve = true) {
        const int n = ReadProgramText(text, &db, false, *program);
        if (resolve && n) ResolveConnections(*program, true);
        return n;
    }
    std::string Text() const { return ProgramText(*program); }
    // The module at position i; a failure when there is none.
    Module* M(size_t i) const {
        Module* m = program->At(i);
        EXPECT_NE(m, nullptr) << "no module at " << i;
        return m;
    }
    // The named field of the named module; a failure when there is none.
    ModuleField* F(const char* module, const char* field) const {
        return RequireField(*program, module, field);
    }

    std::unique_ptr<NdrFile> program;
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
