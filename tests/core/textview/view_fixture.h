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
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/prefs/colours.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/textview/module_selection.h"
#include "core/textview/text_layout.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/support/box_checks.h"
#include "tests/support/files.h"
#include "tests/support/program_fixture.h"

namespace morvelin::testing {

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

class ViewTest : public ProgramFixture {
protected:
    void SetUp() override {
        ResetDrawColours();
        ProgramFixture::SetUp();
        program = std::make_unique<NdrFile>(db);
        SetCurrentUndoGroup(nullptr);
        history = std::make_unique<UndoGroup>(std::string(), false);
    }
    void TearDown() override {
        SetCurrentUndoGroup(nullptr);
        ProgramFixture::TearDown();
    }

    void Read(const std::string& text) {
        SuppressUndo quiet;
        ASSERT_GT(ReadProgramText(text, &db, false, *program), 0);
        ResolveConnections(*program, true);
    }
    void Layout(TextLayoutOptions opt = {}) { layout.Build(*program, &selection, metrics, opt); }
    // Look-ups that fail the test when they find nothing.
    Module* M(const char* name) const { return RequireModule(*program, name); }
    ModuleField* F(const char* module, const char* field) const {
        return RequireField(*program, module, field);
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
    std::unique_ptr<NdrFile> program;
    std::unique_ptr<UndoGroup> history;
    ModuleSelection selection;
    TextLayout layout;
    FixedMetrics metrics;
};

}  // namespace morvelin::testing
