// Fuzz entries for the Nodrel readers: the plain text and the extended
// archive, read into a program against the demo module database, then
// resolved, written in both forms and read back.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/clipboard.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/settings.h"
#include "core/ui/scripted_ui.h"
#include "core/undo/undo.h"
#include "tests/fuzz/fuzz_targets.h"

#ifndef MORVELIN_DEMO_DBASE
#error "MORVELIN_DEMO_DBASE must name the demo module database"
#endif

namespace {

using namespace morvelin;

const NdrDbase& Database() {
    static std::unique_ptr<NdrDbase> db = [] {
        SetSettingsPath("/dev/null");
        auto d = std::make_unique<NdrDbase>();
        if (!d->LoadDatabase(MORVELIN_DEMO_DBASE, 0)) std::abort();
        d->AddNodeOperators();
        return d;
    }();
    return *db;
}

// Plain text this system wrote must read back, whatever program it came
// from.
void ExpectReadable(const std::string& text) {
    if (text.empty()) return;
    NdrFile again(Database());
    if (ReadProgramText(text, &Database(), true, again) == 0) {
        std::fprintf(stderr, "written plain text does not read back:\n%s\n", text.c_str());
        std::abort();
    }
}

// What a document does with a program once it is read: resolve, write
// both forms, read the extended form back. Nothing may crash, and the
// program must read back from its own extended form. A program read from
// plain text must also give plain text that reads back; one read from an
// archive need not, as its modules may hold other fields than their
// operators describe (a database that changed since, a damaged file).
void Exercise(NdrFile& program, bool fromText) {
    ResolveConnections(program, true);
    const std::string text = ProgramText(program);
    if (fromText) ExpectReadable(text);
    std::string bytes, error;
    if (!ProgramArchive(program, bytes, error)) return;  // e.g. an index the form cannot hold
    NdrFile back(program.database());
    if (!ReadProgramArchive(bytes, "fuzz.ndx", back)) std::abort();
    const std::string again = ProgramText(back);
    if (fromText) ExpectReadable(again);
    // The extended form keeps the content: the program read back writes
    // the same plain text, and the same archive.
    if (again != text) {
        std::fprintf(stderr, "content changed through the extended form:\n%s\n---\n%s\n",
                     text.c_str(), again.c_str());
        std::abort();
    }
    std::string bytesAgain;
    back.m_Path = program.m_Path;  // the archive holds the path it was written to
    if (!ProgramArchive(back, bytesAgain, error) || bytesAgain != bytes) {
        std::fprintf(stderr, "the archive written from its own reading differs\n");
        std::abort();
    }
}

}  // namespace

int FuzzNodrelText(const uint8_t* data, size_t size) {
    const NdrDbase& db = Database();
    ScriptedUi ui;
    SuppressUndo quiet;
    NdrFile program(db);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadProgramText(text, &db, size % 2 == 0, program);
    Exercise(program, true);
    // Once written, the plain text reads back to the same text.
    const std::string once = ProgramText(program);
    NdrFile again(db);
    if (ReadProgramText(once, &db, true, again) != 0) {
        ResolveConnections(again, false);
        if (ProgramText(again) != once && !program.Empty()) {
            std::fprintf(stderr, "plain text changed on reading back:\n%s\n---\n%s\n", once.c_str(),
                         ProgramText(again).c_str());
            std::abort();
        }
    }
    return 0;
}

// The file path as the editor opens a program: the bytes are written to
// a file, ReadProgramFile tells the form from its first bytes and reads
// it, then the document's work follows.
int FuzzNodrelFile(const uint8_t* data, size_t size) {
    const NdrDbase& db = Database();
    static const std::string path = [] {
        char name[] = "/tmp/morvelin-fuzz-file-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        if (size && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    ScriptedUi ui;
    SuppressUndo quiet;
    NdrFile program(db);
    std::string reason;
    const bool extended = IsExtendedForm(
        std::string_view(reinterpret_cast<const char*>(data), std::min<size_t>(size, 10)));
    if (ReadProgramFile(path, db, true, program, &reason)) Exercise(program, !extended);
    return 0;
}

// A "Nodrel Module" clipboard block as a paste reads it: its length word,
// then the archive; a block that reads is exercised like a program.
int FuzzClipBlock(const uint8_t* data, size_t size) {
    const NdrDbase& db = Database();
    ScriptedUi ui;
    SuppressUndo quiet;
    NdrFile scratch(db);
    std::string error;
    const std::string block(reinterpret_cast<const char*>(data), size);
    if (ReadClipBlock(block, scratch, error)) Exercise(scratch, false);
    return 0;
}

int FuzzNodrelExtended(const uint8_t* data, size_t size) {
    const NdrDbase& db = Database();
    ScriptedUi ui;
    SuppressUndo quiet;
    NdrFile program(db);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (ReadProgramArchive(bytes, "fuzz.ndx", program)) Exercise(program, false);
    return 0;
}
