// Shared set-up of the editing-command tests: the editing test database, a
// program document with its history, a selection, a search state and a
// scripted Ui.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/edit_commands.h"
#include "core/edit/edit_context.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/textview/module_selection.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/support/box_checks.h"
#include "tests/support/program_fixture.h"

namespace morvelin::testing {

// One program with everything a command needs.
struct EditDoc {
    explicit EditDoc(const NdrDbase& db) : program(db), doc(program) {
        selection.SetProgram(&program);
    }
    EditContext ctx(const NdrDbase& db) { return EditContext{doc, selection, db, &search}; }

    NdrFile program;
    SimpleEditDocument doc;
    ModuleSelection selection;
    FindState search;
};

class EditTest : public ProgramFixture {
public:
    EditTest() : ProgramFixture("edit/edit_dbase.txt") {}
    void SetUp() override {
        ProgramFixture::SetUp();
        d = std::make_unique<EditDoc>(db);
    }
    void TearDown() override {
        d.reset();
        ProgramFixture::TearDown();
    }

    // Reads plain text into the document's program and resolves it.
    void Load(const std::string& text) {
        ASSERT_GT(ReadProgramText(text, &db, false, d->program), 0);
        ResolveConnections(d->program, true);
        ASSERT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    }
    EditContext ctx() { return d->ctx(db); }
    // Look-ups that fail the test when they find nothing; MaybeM and
    // MaybeF for what may be gone.
    Module* M(const std::string& name) const { return RequireModule(d->program, name); }
    ModuleField* F(const std::string& module, const std::string& field) const {
        return RequireField(d->program, module, field);
    }
    Module* MaybeM(const std::string& name) const { return FindModuleIn(d->program, name); }
    ModuleField* MaybeF(const std::string& module, const std::string& field) const {
        return FindFieldIn(d->program, module, field);
    }
    // The instance names of the program's modules, in order.
    std::string Names() const {
        std::string out;
        for (const auto& m : d->program.modules()) {
            if (!out.empty()) out += ' ';
            out += m->IsComment() ? std::string(";") : InstanceName(*m);
        }
        return out;
    }
    std::string Text() const { return ProgramText(d->program); }
    // Undo and Redo of the fixture's document.
    bool CanUndo() { return morvelin::CanUndo(ctx()); }
    bool CanRedo() { return morvelin::CanRedo(ctx()); }
    std::string UndoMenuText() { return morvelin::UndoMenuText(ctx()); }
    std::string RedoMenuText() { return morvelin::RedoMenuText(ctx()); }
    std::string UndoTreeText() { return morvelin::UndoTreeText(ctx()); }

    std::unique_ptr<EditDoc> d;
};

// head adc, two filters in a chain into the head's left output, a knob
// driving the second filter, a two-channel mixer, tail.
inline const char* kEditProgram =
    "HEADM adc \"Edit prog\" tag f2-out adc-null\r\n"
    "KNOB k1 0.25\r\n"
    "FILT f1 adc-left 440 1.0 \"\"\r\n"
    "FILT f2 f1-out k1-out 1.0 \"\"\r\n"
    "MIX mix 2 f1-out 0.5 f1-out 0.7\r\n"
    "TAIL tail\r\n";

}  // namespace morvelin::testing
