// Shared set-up of the module-editor tests: the program fixture with the
// demo module database, a program document with its history and a
// selection.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/edit_context.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/supermod/smodule.h"
#include "core/textview/module_selection.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/support/program_fixture.h"

namespace morvelin::testing {

// Every module type with an editor, two amplifiers in a chain, a head
// and a tail.
inline std::string EditorsProgram() {
    std::string wave = "WAVEFORM \"wave\"";
    for (int i = 0; i < 32; ++i) wave += " 0";
    // The head names amp2-out before amp2 has been read, so connections can only be resolved once
    // the whole text is in.
    return "HEADM \"adc\" \"T\" \"t\" 2 2 amp2-out amp2-out 4 adc-nullobj adc-nullobj\r\n"
           "AMP \"amp\" adc-left 1\r\n"
           "AMP \"amp2\" amp-out 1\r\n" +
           wave +
           "\r\n"
           "CURVE \"crv\" adc-left 1 0.5\r\n"
           "TEXTBLOCK \"tb\" 2 \"line one\" \"line two\"\r\n"
           "MULTITAP \"mt\" adc-left 2 2000 100 0.5 200 0.5\r\n"
           "MULTIKNOB \"mk\" 0 2 0.25 0.75\r\n"
           "C_CURVE \"cc\" 0 2 0 1\r\n"
           "M_CURVE \"mc\" 2 -1 1\r\n"
           "M_UCURVE \"mu\" 3 0 0.5 1\r\n"
           "MULTITAP2 \"mt2\" adc-left adc-right 1 100 0.5 0 0\r\n"
           "TAIL \"tail\"\r\n";
}

// Gives each test a freshly loaded program, with doc and selection attached to that same program.
// The helpers look modules up by name on every call, so they show the state after an edit or an
// undo.
class EditorsTest : public ProgramFixture {
public:
    EditorsTest() : ProgramFixture(std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt") {}
    void SetUp() override {
        ProgramFixture::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so without this check the
        // code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        program = std::make_unique<NdrFile>(db);
        doc = std::make_unique<SimpleEditDocument>(*program);
        selection.SetProgram(program.get());
        Load(EditorsProgram());
    }
    void TearDown() override {
        // The document was built on *program, so it has to go first.
        doc.reset();
        program.reset();
        ProgramFixture::TearDown();
    }
    void Load(const std::string& text) {
        // ASSERT needs a void function and returns from Load alone; a test that calls Load itself
        // goes on after a failure unless it checks. The boxes are tested last, so a complaint from
        // reading or from resolving fails the load with its text.
        ASSERT_GT(ReadProgramText(text, &db, false, *program), 0);
        ResolveConnections(*program, true);
        ASSERT_TRUE(ui.boxes.empty()) << ui.last().caption << ": " << ui.last().text;
    }
    Module* M(const std::string& name) const { return program->FindModule(name); }
    ModuleField* F(const std::string& module, const std::string& field) const {
        Module* m = M(module);
        return m ? FindFieldByAttribute(field, AttributeCode::NAME, *m) : nullptr;
    }
    std::string Value(const std::string& module, const std::string& field) const {
        const ModuleField* f = F(module, field);
        // A missing module or field gives a text that differs from an empty value, so a comparison
        // fails without a crash.
        return f ? f->value() : std::string("<none>");
    }
    // The module's line in plain Nodrel text.
    std::string Line(const std::string& module) const {
        std::string out;
        if (Module* m = M(module)) WriteModuleText(*m, out);
        return out;
    }
    // Takes the named top-level modules out and puts a SuperModule of them
    // where the first one was.
    SModule* Combine(std::vector<const char*> names, const char* name) {
        // Every name must exist, and the first must stand earliest in the program. The index is
        // measured before anything is taken out, so removing a module above it would shift the
        // place. With amp and amp2, which follow the head at index 0, the index is 1 and the new
        // module lands there, before wave.
        std::vector<Module*> picked;
        for (const char* n : names) picked.push_back(program->FindModule(n));
        const int at = program->IndexOf(picked[0]);
        std::vector<std::unique_ptr<Module>> taken;
        for (Module* m : picked) taken.push_back(program->Take(m));
        auto s = std::make_unique<SModule>();
        // The pointer is fetched before the move empties s; the program owns the module
        // afterwards, so callers must not delete it.
        SModule* raw = s.get();
        s->AddModules(name, std::move(taken), nullptr, false);
        program->InsertAt(size_t(at), std::move(s));
        return raw;
    }
    // Goes through the document's history, whereas Combine changes the program directly.
    void UndoLast() { doc->History()->UndoSteps(1); }

    std::unique_ptr<NdrFile> program;
    std::unique_ptr<SimpleEditDocument> doc;
    ModuleSelection selection;
};

}  // namespace morvelin::testing
