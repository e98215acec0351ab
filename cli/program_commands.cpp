// morvelin-cli program commands: Nodrel files.
//
// convert IN OUT [--database DB] [--channels N]: re-writes a program in
//     the form OUT's extension selects.
// check IN [--database DB] [--channels N]: reports unresolved references,
//     unknown operators and values number fields cannot hold.
// new OUT [--database DB]: writes a new, empty program.
// show IN [--database DB]: prints the program for a person.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/options.h"
#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"
#include "core/io/regular_file.h"
#include "core/nodrel/field_text.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/supermod/smodule.h"
#include "core/textview/text_edit.h"
#include "core/ui/ui.h"
#include "core/undo/undo.h"

namespace morvelin::cli {

namespace {

// The console Ui, counting the boxes by caption.
class CountingUi : public ConsoleUi {
public:
    // Takes over as the current Ui until destruction, which puts the previous one back. Commands
    // create it before loading the database, so that boxes shown during the load are counted too.
    CountingUi() { m_Previous = setUi(this); }
    ~CountingUi() override { setUi(m_Previous); }
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override {
        // Recorded before the box is passed on; the answer is still the console Ui's own.
        captions.push_back(caption);
        return ConsoleUi::messageBox(text, caption, icon, buttons);
    }
    int count(const std::string& caption) const {
        int n = 0;
        for (const auto& c : captions) n += c == caption;
        return n;
    }
    // Internal checks that failed: a fault of this tool, never of the file
    // alone, and never to be passed as a clean result.
    int internalChecks() const {
        int n = 0;
        // A prefix test, unlike the exact match in count(): rfind from position 0 can match only
        // at the start, so captions that continue after the prefix count as well.
        for (const auto& c : captions) n += c.rfind(kInternalCheckCaption, 0) == 0;
        return n;
    }
    std::vector<std::string> captions;

private:
    Ui* m_Previous = nullptr;
};

struct Options {
    std::vector<std::string> positional;
    std::string database;
    int channels = -1;  // -1: the [Mode] maxChannels setting
};

// Options and positional arguments may come in any order, and a repeated option keeps its last
// value. Errors are printed here or in the helpers, so callers just return kExitUsage. With
// allowChannels false, --channels ends up as an unknown option.
bool ParseOptions(const std::vector<std::string>& args, bool allowChannels, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsOption(a, "--database")) {
            // OptionValue moves i onto the value when it is a separate argument, so the loop does
            // not look at it again; even a value that starts with '-' is taken as it stands.
            if (!OptionValue(args, i, "--database", o.database)) return false;
        } else if (allowChannels && IsOption(a, "--channels")) {
            std::string v;
            if (!OptionValue(args, i, "--channels", v)) return false;
            long n = 0;
            if (!WholeNumber(v, 0, 32767, n)) {
                PrintError("--channels needs a number from 0 to 32767, not \"" + v + "\"");
                return false;
            }
            // The range check above makes the narrowing to int lossless. 0 is a real choice here,
            // distinct from the -1 that means "use the setting".
            o.channels = int(n);
        } else if (a.size() > 1 && a[0] == '-') {
            PrintError("unknown option \"" + a + "\"");
            return false;
        } else {
            // A lone "-" also lands here, because the option test wants more than one character.
            o.positional.push_back(a);
        }
    }
    return true;
}

bool LoadDatabase(NdrDbase& db, const Options& o) {
    return LoadEditorDatabase(db, o.database, o.channels);
}

// A program a command is done with dies with the process: taking a large
// one apart field by field would cost a quarter of the command's run, and
// the process ends right after. It stays reachable (never counted as a
// leak), and is never destroyed (the database it refers to is gone by
// then).
void KeepUntilExit(std::unique_ptr<NdrFile> program) {
    // The vector is allocated with new and never deleted. A plain static vector would destroy its
    // programs at exit, after the command's local database is gone.
    static auto* kept = new std::vector<std::unique_ptr<NdrFile>>();
    kept->push_back(std::move(program));
}

// ---- convert ----

void HelpConvert(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli convert IN OUT [--database DB] [--channels N]\n\n"
                 "Reads the program IN (plain .ndr or extended .ndx) as the editor opens it and\n"
                 "writes it to OUT: the extended form when OUT's name contains .ndx (any case),\n"
                 "the plain form otherwise.\n\n"
                 "--database DB  the module database (default: the one the editor loads)\n"
                 "--channels N   channel limit of the head (default: [Mode] maxChannels)\n");
}

// Reads, writes, and only then looks at the internal checks. Unresolved references do not fail a
// conversion: the count is not even asked for.
int RunConvert(const std::vector<std::string>& args) {
    Options o;
    if (!ParseOptions(args, true, o)) return kExitUsage;
    if (o.positional.size() != 2) {
        HelpConvert(stderr);
        return kExitUsage;
    }
    CountingUi ui;
    NdrDbase db;
    if (!LoadDatabase(db, o)) return kExitFailed;
    auto owned = std::make_unique<NdrFile>(db);
    // Taken before ownership moves away. Moving the unique_ptr leaves the NdrFile at the same
    // address, so the reference stays valid for the rest of the command.
    NdrFile& program = *owned;
    KeepUntilExit(std::move(owned));
    if (!ReadProgram(o.positional[0], db, program, nullptr)) return kExitFailed;
    // ReadProgram's own SuppressUndo ends when it returns, so the writing needs one of its own.
    SuppressUndo quiet;
    if (std::string reason; !WriteProgramFile(o.positional[1], program, &reason)) {
        PrintError(o.positional[1] + ": cannot write the program" +
                   (reason.empty() ? "" : " (" + reason + ")"));
        return kExitFailed;
    }
    // Checked after the write so that failures while writing count too. The output file stays in
    // place, and the exit status and message tell the user not to rely on it.
    if (const int internal = ui.internalChecks()) {
        PrintError(o.positional[1] + ": written, but " + std::to_string(internal) +
                   " internal checks failed on the way");
        return kExitFailed;
    }
    return kExitOk;
}

// ---- check ----

void HelpCheck(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli check IN [--database DB] [--channels N]\n\n"
                 "Reads the program IN, resolves its connections and reports every reference\n"
                 "that names no output, every operator the database does not know and every\n"
                 "value that is not a number in a number field or lies outside its limits\n"
                 "(evaluated as the editor evaluates them), one line per value:\n"
                 "  IN:LINE: MODULE-FIELD \"VALUE\": PROBLEM\n"
                 "LINE is the module's line in the plain form. Exit status 1 when there is\n"
                 "anything to report.\n\n"
                 "--channels N   channel limit of the head (default: [Mode] maxChannels)\n");
}

// Walks the modules in the order the plain form writes them, counting its
// lines, and prints every value StoredValueProblem refuses.
class ValueChecker {
public:
    explicit ValueChecker(std::string path) : m_Path(std::move(path)) {}
    // The prefix carries the path of enclosing SuperModules: a module B inside A is reported as
    // "A/B". m_Line runs on through the recursion, so one checker must walk the whole program from
    // the top, once.
    void Walk(const ModuleList& list, const std::string& prefix) {
        for (const auto& m : list.modules()) Visit(*m, prefix);
    }
    int findings() const { return m_Findings; }

private:
    void Visit(const Module& m, const std::string& prefix) {
        // A module the writer leaves out takes up no line, so it must not advance m_Line; its
        // values and inner modules are not checked either.
        if (!WritesText(m)) return;
        const std::string name = prefix + InstanceName(m);
        if (m.IsSuperModule()) {
            ++m_Line;  // its group line
            Walk(static_cast<const SModule&>(m).inner(), name + "/");
            return;
        }
        // Comments have no values to check, but their text is still counted below; skipping them
        // entirely would shift the line of every later module.
        if (!m.IsComment())
            for (const ModuleField* f : m.fields()) {
                const std::string problem = StoredValueProblem(*f);
                if (problem.empty()) continue;
                // m_Line has not moved yet, so all findings of one module carry the line it starts
                // on, even when its text spans several.
                ++m_Findings;
                // Names and values come from the file: printed whole, never cut
                // at a zero byte, control characters escaped.
                std::printf("%s:%d: %s-%s \"%s\": %s\n", Printable(m_Path).c_str(), m_Line,
                            Printable(name).c_str(),
                            Printable(FieldAttribute(*f, AttributeCode::NAME)).c_str(),
                            Printable(f->value()).c_str(), problem.c_str());
            }
        std::string text;
        // Writes the module to a scratch string just to count its line breaks, which ties the
        // numbers to the writer's real output. Text with two breaks moves m_Line from 5 to 7.
        WriteModuleText(m, text);
        int lines = 0;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            ++lines;
        // Text without a line break still counts as one line.
        m_Line += lines > 0 ? lines : 1;
    }

    std::string m_Path;
    int m_Line = 1;
    int m_Findings = 0;
};

// Gathers five counts from different places: the resolver, the recorded boxes, the value walk, the
// program itself and the internal checks. Findings do not stop the command; only failing to load
// the database or read the program ends it early.
int RunCheck(const std::vector<std::string>& args) {
    Options o;
    if (!ParseOptions(args, true, o)) return kExitUsage;
    if (o.positional.size() != 1) {
        HelpCheck(stderr);
        return kExitUsage;
    }
    CountingUi ui;
    NdrDbase db;
    if (!LoadDatabase(db, o)) return kExitFailed;
    // Declared after db and therefore destroyed before it, which matters because the program
    // refers to the database.
    NdrFile program(db);
    int unresolved = 0;
    if (!ReadProgram(o.positional[0], db, program, &unresolved)) return kExitFailed;
    // The reader returns no such count, so it is taken from the boxes with this caption that were
    // shown up to here.
    const int unknown = ui.count(kCannotFindModuleCaption);
    ValueChecker values(o.positional[0]);
    values.Walk(program, std::string());
    const int empty = program.m_EmptyInputsRead;
    // Read after the walk, so that internal checks failing while values are evaluated are
    // included.
    const int internal = ui.internalChecks();
    std::printf("%s: %zu modules, %d unresolved references, %d unknown operators, %d bad values\n",
                Printable(o.positional[0]).c_str(), program.Count(), unresolved, unknown,
                values.findings());
    if (empty)
        std::printf("%s: %d inputs with neither a source nor a value, read as unconnected\n",
                    Printable(o.positional[0]).c_str(), empty);
    if (internal)
        std::printf("%s: %d internal checks failed\n", Printable(o.positional[0]).c_str(),
                    internal);
    // Any one nonzero count is enough for kExitFailed, including empty inputs and internal checks,
    // which get a line of their own only when there are some.
    return unresolved || unknown || values.findings() || empty || internal ? kExitFailed : kExitOk;
}

// ---- new ----

void HelpNew(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli new OUT [--database DB]\n\n"
                 "Writes the program a new document starts with (head and tail, title\n"
                 "\"Empty\") to OUT, in the form OUT's extension selects.\n");
}

// Passes allowChannels as false, so o.channels stays -1 and the channel limit comes from the
// settings.
int RunNew(const std::vector<std::string>& args) {
    Options o;
    if (!ParseOptions(args, false, o)) return kExitUsage;
    if (o.positional.size() != 1) {
        HelpNew(stderr);
        return kExitUsage;
    }
    CountingUi ui;
    NdrDbase db;
    if (!LoadDatabase(db, o)) return kExitFailed;
    // No ReadProgram call is involved here, so undo is suppressed directly, from before the
    // program is built until it has been written.
    SuppressUndo quiet;
    NdrFile program(db);
    if (!program.LoadNew("Empty")) {
        PrintError("cannot make a new program with this database");
        return kExitFailed;
    }
    if (std::string reason; !WriteProgramFile(o.positional[0], program, &reason)) {
        PrintError(o.positional[0] + ": cannot write the program" +
                   (reason.empty() ? "" : " (" + reason + ")"));
        return kExitFailed;
    }
    return kExitOk;
}

// ---- show ----

void HelpShow(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli show IN [--database DB]\n\n"
                 "Prints the program IN: one line per module with its instance name, its type\n"
                 "and its fields (values, or the outputs that feed inputs); the modules inside\n"
                 "a SuperModule follow it, indented.\n");
}

// Appends one module to out, indented two spaces per level: depth 1 gives two spaces, depth 2
// four. A SuperModule prints a heading with its inner count and recurses one level deeper instead
// of listing fields.
void ShowModule(const Module& m, int depth, std::string& out) {
    const std::string indent(size_t(2 * depth), ' ');
    // A SuperModule marked as a comment is kept out of this branch, so its inner modules are still
    // shown. A comment without fields prints just ";".
    if (m.IsComment() && !m.IsSuperModule()) {
        out += indent + ";" + (m.FieldCount() ? m.FieldAt(0)->value() : std::string()) + "\n";
        return;
    }
    out += indent + InstanceName(m) + " (" + m.TypeName() + ")";
    if (m.IsSuperModule()) {
        const auto& s = static_cast<const SModule&>(m);
        out += " SuperModule, " + std::to_string(s.InnerCount()) + " inner modules\n";
        for (size_t i = 0; i < s.InnerCount(); ++i) ShowModule(*s.InnerAt(i), depth + 1, out);
        return;
    }
    bool first = true;
    for (const ModuleField* f : m.fields()) {
        // Repeat counts are left out, and so is the instance name below, which already starts the
        // line.
        if (f->m_Flags & kFieldRepeatCount) continue;
        const std::string name = FieldAttribute(*f, AttributeCode::NAME);
        if (name == kInstanceNameField) continue;
        std::string item;
        // The order of the tests matters: an input without a source falls through to the last
        // branch and shows its stored value, like an ordinary field.
        if (f->IsOutput())
            item = name + " -> " + FieldAttribute(*f, AttributeCode::CONNECT_TAG);
        else if (f->IsInput() && f->source())
            item = name + " <- " + SourceReference(*f, true, false);
        else
            item = name + " = " + QuoteFieldText(f->value());
        // The separator depends on what has been printed, not on the field's index, so skipped
        // fields leave no stray comma. The first item follows ": ", later ones ", "; with no items
        // the line ends after the type.
        out += first ? ": " : ", ";
        out += item;
        first = false;
    }
    out += "\n";
}

int RunShow(const std::vector<std::string>& args) {
    Options o;
    if (!ParseOptions(args, false, o)) return kExitUsage;
    if (o.positional.size() != 1) {
        HelpShow(stderr);
        return kExitUsage;
    }
    CountingUi ui;
    NdrDbase db;
    if (!LoadDatabase(db, o)) return kExitFailed;
    NdrFile program(db);
    if (!ReadProgram(o.positional[0], db, program, nullptr)) return kExitFailed;
    // The whole listing is built in memory first, so that PrintAll can escape control characters
    // and report a failed write for all of it at once.
    std::string out =
        "Program \"" + program.Title() + "\", " + std::to_string(program.Count()) + " modules\n";
    for (const auto& m : program.modules()) ShowModule(*m, 1, out);
    // Every byte is shown: a zero byte in a name no longer ends the output.
    return PrintAll(out) ? kExitOk : kExitFailed;
}

// These four constants are used through their constructors, which register them before main runs.
// Nothing else names them, so leaving this object file out of the link would silently drop the
// commands.
const CommandFamily kConvert{"convert", "re-write a Nodrel program in the other form", &RunConvert,
                             &HelpConvert};
const CommandFamily kCheck{"check", "report unresolved references and bad values of a program",
                           &RunCheck, &HelpCheck};
const CommandFamily kNew{"new", "write a new, empty Nodrel program", &RunNew, &HelpNew};
const CommandFamily kShow{"show", "print a Nodrel program module by module", &RunShow, &HelpShow};

}  // namespace

// The form of an input is judged from the file's first bytes, not from its extension; the
// extension matters only for output.
static bool IsExtendedFile(const std::string& path) {
    // Read as the editor reads: never blocking on a FIFO.
    return IsExtendedForm(ReadFileStart(path, 10, kMaxProgramFileBytes).data);
}

// Shared by the commands that take an input program. On failure the error is already printed and
// *unresolved is left untouched, so callers set it beforehand.
bool ReadProgram(const std::string& path, const NdrDbase& db, NdrFile& program, int* unresolved) {
    SuppressUndo quiet;
    const bool extended = IsExtendedFile(path);
    std::string reason;
    ReadNotes notes;
    const bool ok = ReadProgramFile(path, db, false, program, &reason, &notes);
    // Shown before the result is tested, so that the notes of a failed read also reach the user,
    // ahead of the error.
    ShowReadNotes(notes);  // through the console, as the editor shows them
    if (!ok) {
        PrintError(path + ": cannot read the program" +
                   (reason.empty() ? "" : " (" + reason + ")"));
        return false;
    }
    // Connections are resolved here only for the plain form; an extended file skips the step and
    // always reports 0 unresolved.
    const int n = extended ? 0 : ResolveConnections(program, true);
    if (unresolved) *unresolved = n;
    return true;
}

// An empty file name selects the default database and a negative channelsIn the stored setting; an
// explicit 0 is passed on as 0.
bool LoadEditorDatabase(NdrDbase& db, const std::string& file, int channelsIn) {
    const std::string path = file.empty() ? DatabaseFileName().path : file;
    const int channels =
        channelsIn >= 0 ? channelsIn : ReadIntSetting(kModeSection, kMaxChannelsKey, 0);
    // A database that loads but holds no operators is refused as well. LastError may be empty in
    // that case, hence the fallback text.
    if (!db.LoadDatabase(path, channels) || db.OperatorCount() == 0) {
        PrintError(path + ": " +
                   (db.LastError().empty() ? "cannot read the module database" : db.LastError()));
        return false;
    }
    db.AddNodeOperators();
    return true;
}

}  // namespace morvelin::cli
