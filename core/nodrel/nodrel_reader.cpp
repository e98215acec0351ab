// Reading Nodrel files: recognising the form, the plain token text with its
// group lines, and the extended archive.
#include "core/nodrel/nodrel_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/dbase/ndr_dbase.h"
#include "core/io/regular_file.h"
#include "core/layout/module_layout.h"
#include "core/nodrel/nodrel_tokenizer.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/supermod/smodule.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The token a failed read stopped at, for the "Unknown Operator" box.
struct ReadFailure {
    std::string token;
    int line = 0;
};

std::unique_ptr<Module> ReadItem(const NdrDbase& db, TokenSource& tokens, int& status, int depth,
                                 ReadFailure* failure) {
    const char* tok = tokens.NextToken();
    if (!tok) {
        status = kBuildTextEnded;
        return nullptr;
    }
    if (std::strncmp(tok, kGroupPrefix, kGroupPrefixLength) != 0) {
        if (failure) {
            failure->token = tok;
            failure->line = tokens.LineNumber();
        }
        tokens.PushBack();
        auto module = std::make_unique<Module>();
        status = BuildModule(db, &tokens, std::string(), *module);
        return module;
    }

    // A group line: count, SuperModule name, instance name, layout item.
    if (depth >= kMaxSModuleDepth) {
        status = kGroupTooDeep;
        return nullptr;
    }
    NodrelTokenizer items(tok + kGroupPrefixLength, ", ");
    const char* countText = items.NextToken();
    const int count = countText ? ParseDecimal32(countText) : 0;
    if (count <= 0) {
        status = kGroupWithoutCount;
        return nullptr;
    }
    const char* nameTok = items.NextToken();
    const std::string name = nameTok ? nameTok : "";
    const char* instTok = items.NextToken();
    const std::string inst = instTok ? instTok : "";
    const char* layoutTok = items.NextToken();
    const std::string layout = layoutTok ? layoutTok : "";

    std::vector<std::unique_ptr<Module>> collected;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Module> m = ReadItem(db, tokens, status, depth + 1, failure);
        if (status != kBuildDone) return nullptr;
        if (m) collected.push_back(std::move(m));
    }
    // A group whose items are only comments would be a SuperModule holding
    // nothing: the writer leaves it out, so keeping it would let its
    // instance name catch a reference that resolves elsewhere after a save.
    // It is dropped like the comments (status done, no module).
    const bool onlyComments = std::all_of(collected.begin(), collected.end(),
                                          [](const auto& m) { return m->IsComment(); });
    if (onlyComments) {
        status = kBuildDone;
        return nullptr;
    }
    // Built as combining builds one: the name in upper case, the instance
    // name (the SuperModule's name where the line gives none) in lower
    // case, the inner boxes moved so that their smallest left and top are
    // 0. What the editor writes reads back unchanged, as it is already so.
    auto smod = std::make_unique<SModule>();
    smod->AddModules(name, std::move(collected), inst.empty() ? nullptr : inst.c_str(), true);
    if (!layout.empty()) ParseLayout(layout.c_str(), *smod);
    status = kBuildDone;
    return smod;
}

// A repeat count that disagrees with the repetitions an archive holds
// (a damaged file) would make the plain text written from it read with
// its values shifted: the count takes the number of repetitions there are.
void MatchRepeatCounts(NdrFile& program) {
    std::vector<Module*> all;
    for (const auto& m : program.modules()) m->CollectModules(all);
    for (Module* m : all) {
        if (m->IsSuperModule()) continue;
        // Each repetition holds the group's first entry once.
        std::unordered_map<ModuleField*, std::pair<const OperatorEntry*, int>> repetitions;
        for (ModuleField* f : m->fields()) {
            if (!f->m_RepeatField) continue;
            // The first field seen under a count field fixes which entry is counted. For fields A
            // B A B A B the pair starts as (A, 0) and ends at 3, as B never matches.
            auto [it, added] = repetitions.try_emplace(f->m_RepeatField, f->m_Entry, 0);
            if (it->second.first == f->m_Entry) ++it->second.second;
        }
        for (auto& [count, r] : repetitions)
            if (ParseDecimal16(count->value()) != r.second)
                count->SetValue(std::to_string(r.second));
    }
}

// FindHeadTail runs first to learn whether there is a tail, and again after the append so that
// m_Tail points to the new module.
void AppendTailIfMissing(const NdrDbase& db, NdrFile& program) {
    program.FindHeadTail();
    if (program.m_Tail) return;
    if (std::unique_ptr<Module> tail = NewModule(kTailOperator, "tail", db)) {
        program.Append(std::move(tail));
        program.FindHeadTail();
    }
}

}  // namespace

// ReadProgramArchive and ProgramArchive both call this first, so their callers need not register
// anything.
void RegisterProgramClasses() {
    RegisterDbaseClasses();
    ClassRegistry& r = ClassRegistry::Global();
    if (r.Find("ModuleField") && r.Find("Module") && r.Find("SModule")) return;
    r.Register<ModuleField>("ModuleField");
    r.Register<Module>("Module");
    r.Register<SModule>("SModule");
}

std::unique_ptr<Module> ReadModuleOrGroup(const NdrDbase& db, TokenSource& tokens, int& status,
                                          int depth) {
    return ReadItem(db, tokens, status, depth, nullptr);
}

int ReadProgramText(std::string_view text, const NdrDbase* dbGiven, bool quiet, NdrFile& program) {
    SuppressUndo quiet_undo;
    program.Clear();
    if (dbGiven) program.SetDatabase(*dbGiven);
    // Fetched after SetDatabase, so the modules are built with the given database, or with the
    // program's own when none is given.
    const NdrDbase& db = program.database();
    // Declared outside the try block so that the out-of-memory box can tell the last line reached.
    int line = 1;
    try {
        NodrelTokenizer tokens(text);
        bool failed = false;
        for (;;) {
            // Skipping blanks first lets AtEnd see the end behind trailing blank lines, so no item
            // is begun there.
            tokens.SkipBlanks();
            line = tokens.LineNumber();
            if (tokens.AtEnd()) break;
            int status = 0;
            ReadFailure failure;
            std::unique_ptr<Module> m = ReadItem(db, tokens, status, 0, &failure);
            line = tokens.LineNumber();
            if (status == kBuildDone) {
                if (m) program.Append(std::move(m));  // none: a group that held only comments
                continue;
            }
            if (status == kBuildTextEnded) break;  // an incomplete last module is dropped
            failed = true;
            if (!quiet) {
                // Each nested ReadItem overwrites failure when it meets a module, so for an
                // unknown operator inside a group it names that inner item and not the group line.
                if (status == kBuildNotFound)
                    messageBox(std::string(kUnknownOperatorText) + kInLineText +
                                   std::to_string(failure.line) + " " + Quoted(failure.token),
                               kLoadingNodrelCaption, BoxIcon::Warning, BoxButtons::Ok);
                else
                    messageBox(
                        std::string(kUnknownErrorText) + kInLineText + std::to_string(line) + " " +
                            Quoted(std::string(kLoadingNodrelCaption) + ": " + program.m_Path),
                        kLoadingNodrelCaption, BoxIcon::Warning, BoxButtons::Ok);
            }
            // Modules appended before the failure stay in the program, although 0 is returned.
            break;
        }
        program.FindHeadTail();
        // A text with no modules also gives 0, which ReadProgramFile takes as failure.
        return failed ? 0 : int(program.Count());
    } catch (const std::bad_alloc&) {
        if (!quiet)
            messageBox(std::string(kCannotAllocateText) + kInLineText + std::to_string(line),
                       kLoadingNodrelCaption, BoxIcon::Warning, BoxButtons::Ok);
        program.FindHeadTail();
        return 0;
    }
}

// Reads the parts in the order ProgramArchive writes them, so the two must change together. Zoom,
// flags, version and I/O positions wait in locals and reach the program only once the whole
// archive has read without error; the modules are appended at once and stay even after a failure.
bool ReadProgramArchive(std::string_view bytes, const std::string& path, NdrFile& program) {
    RegisterProgramClasses();
    SuppressUndo quiet_undo;
    program.Clear();
    const NdrDbase& db = program.database();
    ObjectArchive ar(bytes);

    // 1. the modules
    std::vector<std::unique_ptr<Module>> modules;
    ar.ReadObjectList(modules);
    // Every module is in the program before the references are read, so a reference can be matched
    // against the complete list.
    for (auto& m : modules) program.Append(std::move(m));
    // 2. the version
    const uint16_t version = ar.ReadWord();
    // Tested only while the archive is in order; a failed read is left to the common check further
    // down.
    if (ar.Ok() && version > kNdxVersion) {
        messageBox("File Version # (" + std::to_string(version) + ") is too high",
                   kCannotLoadFileCaption, BoxIcon::Error, BoxButtons::Ok);
        program.FindHeadTail();
        return false;
    }
    // 3.-9. zoom, show flags, path at writing, head / tail / null positions
    float zoom = ar.ReadFloat();
    const uint16_t showFlags = ar.ReadWord();
    ar.ReadString();
    for (int i = 0; i < 4; ++i) ar.ReadShort();  // found again by FindHeadTail
    // 10. references
    for (size_t i = 0; i < program.Count() && ar.Ok(); ++i)
        program.At(i)->ExchangeReferences(ar, program, db, version);
    // 11. I/O positions
    std::array<int16_t, kIoPositionCount> io;
    // -1 means not set. The writer stores only the leading set positions, and versions below 3
    // store none, so the rest keep this value.
    io.fill(-1);
    if (version >= 3 && ar.Ok()) {
        const size_t n = ar.ReadCount(2);
        for (size_t i = 0; i < n && ar.Ok(); ++i) {
            const int16_t v = ar.ReadShort();
            // Positions beyond the array are read but dropped, so a large stored count cannot
            // write past its end.
            if (i < io.size()) io[i] = v;
        }
    }

    if (!ar.Ok()) {
        detailBox(path, kProblemLoadingCaption,
                  "The extended form stops reading: " + ar.ErrorText(), BoxIcon::Warning,
                  BoxButtons::Ok);
        program.FindHeadTail();
        return false;
    }
    // A zoom that is no usable ratio means "fit pending".
    if (!std::isfinite(zoom) || zoom <= 0.0f) zoom = -1.0f;
    program.m_ZoomRatio = zoom;
    program.m_ShowFlags = showFlags;
    program.m_IoPositions = io;
    program.m_FileVersion = version;
    MatchRepeatCounts(program);
    program.FindHeadTail();
    // ConvertHead runs between two FindHeadTail calls: the first supplies the head, the second
    // makes the pointers match the program as converted.
    program.ConvertHead();
    program.FindHeadTail();
    return true;
}

bool IsExtendedForm(std::string_view firstBytes) {
    for (size_t i = 0; i < firstBytes.size() && i < 10; ++i) {
        // Compared as unsigned, because a signed char holding 0xFF would be -1 and never match.
        const unsigned char c = static_cast<unsigned char>(firstBytes[i]);
        if (c == 0x00 || c == 0xFF) return true;
    }
    return false;
}

bool ReadProgramFile(const std::string& path, const NdrDbase& db, bool quiet, NdrFile& program,
                     std::string* reason) {
    program.m_Path = ToUpperAscii(path);
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    FileRead file = ReadRegularFile(path, kMaxProgramFileBytes);
    if (!file.ok) return fail(file.reason);
    const std::string& data = file.data;
    const bool extended = IsExtendedForm(data);
    bool ok;
    if (extended) {
        ok = ReadProgramArchive(data, path, program);
        program.m_Path = ToUpperAscii(path);
        // A SuperModule stored alone (a library component) keeps the inputs
        // its outside fed empty: they take the program's silent source, as
        // when the component is inserted, so the program can be written.
        if (ok) {
            SuppressUndo quiet;
            program.DisconnectFrom(nullptr, false);
        }
    } else {
        ok = ReadProgramText(data, &db, quiet, program) != 0;
        if (!ok) fail(data.empty() ? "The file is empty" : "No module could be read from it");
    }
    AppendTailIfMissing(db, program);
    if (ok) program.m_EmptyInputsRead = CompleteEmptyInputs(program);
    return ok;
}

int CompleteEmptyInputs(NdrFile& program) {
    SuppressUndo quiet;
    int empty = 0;
    for (size_t i = 0; i < program.Count(); ++i) {
        Module* m = program.At(i);
        if (!m->IsComment()) empty += CompleteEmptyInputs(*m, program);
    }
    return empty;
}

}  // namespace morvelin
