// Fuzz entry for the module database reader: both forms, through the same
// entry the application uses, then the operations that follow a load.
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/dbase/ndr_dbase.h"
#include "core/ui/scripted_ui.h"
#include "tests/fuzz/fuzz_targets.h"

int FuzzDbase(const uint8_t* data, size_t size) {
    using namespace morvelin;
    ScriptedUi ui;  // answers every box; odd-sized inputs cancel the first one
    if (size % 2) ui.answer(BoxAnswer::Cancel);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    NdrDbase db;
    bool ok;
    if (size % 3 == 0) {
        std::istringstream in(bytes);
        ok = db.ReadDatabaseStream(in);
    } else {
        ok = db.ReadDatabaseBytes(bytes);
    }
    if (!ok && db.LastError().empty()) std::abort();

    // What the application does after a load.
    db.ApplyChannelLimit(8);
    db.AddNodeOperators();
    for (const auto& d : db.Operators()) {
        if (db.FindOperator(d->Name()) == nullptr) std::abort();
        (void)db.NameIsFree(d->Name());
        (void)d->OperatorClass();
        for (const auto& e : d->Entries())
            for (const auto& f : e->Fields()) (void)f->GetText();
    }

    // Whatever was read stores and reads back unchanged.
    const std::string stored = db.StoredForm();
    if (!stored.empty()) {
        NdrDbase back;
        if (!back.ReadDatabaseBytes(stored)) std::abort();
        if (back.OperatorCount() != db.OperatorCount() || back.StoredForm() != stored) std::abort();
    }
    return 0;
}
