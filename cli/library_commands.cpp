// morvelin-cli library: the SuperModule library.
//
//   library list [--library PATH] [--database DB]      groups, names and files
//   library add FILE --group G [--replace] [--library PATH] [--database DB]
//   library rebuild [--library PATH] [--database DB]   scans every file, writes the index
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/options.h"
#include "core/dbase/ndr_dbase.h"
#include "core/library/library.h"
#include "core/supermod/smodule.h"
#include "core/ui/ui.h"

namespace morvelin::cli {

namespace {

namespace fs = std::filesystem;

// The longest SuperModule name the naming dialog takes.
constexpr size_t kMaxComponentName = 20;

void HelpLibrary(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli library list [--library PATH] [--database DB]\n"
                 "       morvelin-cli library add FILE --group G [--replace] [--library PATH]\n"
                 "                                [--database DB]\n"
                 "       morvelin-cli library rebuild [--library PATH] [--database DB]\n\n"
                 "list     brings the index up to date with the library folder as the editor does\n"
                 "         at start-up and prints each component: group, name and file.\n"
                 "add      stores the SuperModule of the program FILE (the program's only\n"
                 "         SuperModule, or all of its modules as one named after its title) in\n"
                 "         the group G, as Add to Library does, and writes the index. A component\n"
                 "         of the same name is replaced only with --replace.\n"
                 "rebuild  opens every component file again and writes a new index.\n\n"
                 "--library PATH  the library file ([Library] Library; its folder, named without\n"
                 "                the extension, holds the components) or the library folder\n"
                 "                (default: the editor's library)\n"
                 "--database DB   the module database (default: the one the editor loads)\n");
}

// An empty library, database or group means that the option was not given; ParseOptions keeps this
// true by refusing empty values. The commands rely on it for their defaults and for rejecting
// options they do not take.
struct Options {
    std::vector<std::string> positional;
    std::string library, database, group;
    bool replace = false;
};

// Accepts the options of all three commands without knowing which one runs. RunList, RunAdd and
// RunRebuild each refuse what does not belong to them.
bool ParseOptions(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* target = nullptr;
        // For "--group=Bass" this gives "--group". Without "=", find returns npos and substr keeps
        // the whole argument.
        const std::string name = a.substr(0, a.find('='));
        if (IsOption(a, "--library"))
            target = &o.library;
        else if (IsOption(a, "--database"))
            target = &o.database;
        else if (IsOption(a, "--group"))
            target = &o.group;
        // A target is set only for the options that carry a value, so the three share one path for
        // reading and checking it.
        if (target) {
            if (!OptionValue(args, i, name, *target)) return false;
            if (target->empty()) {
                PrintError(name + " needs a value");
                return false;
            }
        } else if (a == "--replace") {
            o.replace = true;
        } else if (a.size() > 1 && a[0] == '-') {
            PrintError("unknown option \"" + a + "\"");
            return false;
        } else {
            o.positional.push_back(a);
        }
    }
    return true;
}

// The console Ui, remembering whether a component could not be opened.
// "Overwrite ?" is asked only after --replace was given: answered yes.
class LibraryUi : public ConsoleUi {
public:
    // Installs itself for its own lifetime and the destructor puts the earlier Ui back. The
    // commands declare it before db and lib, so it is still in place while those are used and
    // destroyed.
    LibraryUi() { m_Previous = setUi(this); }
    ~LibraryUi() override { setUi(m_Previous); }
    // Boxes are told apart by caption. The two failure captions are counted and then still shown
    // by ConsoleUi, so the user sees the reason as well as the exit status.
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override {
        if (caption == kAlreadyInLibraryCaption) return BoxAnswer::Ok;
        if (caption == kCannotOpenComponentCaption || caption == kCannotCreateLibraryCaption)
            ++failures;
        return ConsoleUi::messageBox(text, caption, icon, buttons);
    }
    // Read by list and rebuild once their work is done: one bad component does not stop them, but
    // it turns the exit status into a failure.
    int failures = 0;

private:
    Ui* m_Previous = nullptr;
};

// The library file the scan takes: as given, or the editor's.
std::string LibraryPath(const Options& o) { return o.library.empty() ? LibraryFile() : o.library; }

// The widths are minimums: a longer group or name shifts its line and is not cut. An empty library
// prints just the total line.
void PrintRecords(const LibraryIndex& lib) {
    for (const auto& r : lib.Records())
        std::printf("%-12s %-20s %s\n", RecordGroup(*r).c_str(), r->name.c_str(), r->path.c_str());
    std::printf("%zu components in %s\n", lib.Records().size(), lib.Directory().c_str());
}

int RunList(const Options& o) {
    if (!o.positional.empty() || !o.group.empty() || o.replace) {
        PrintError("library list takes no FILE, --group or --replace (try library --help)");
        return kExitUsage;
    }
    const std::string file = LibraryPath(o);
    // Listing creates nothing: a library that is not there is an error.
    std::error_code ec;
    // Either the folder or the index file is enough. With ec these calls return false on an error
    // such as a denied path instead of throwing, so that case also ends as "no library there".
    if (!fs::is_directory(LibraryDirectoryOf(file), ec) && !fs::is_regular_file(file, ec)) {
        PrintError(file + ": no library there");
        return kExitFailed;
    }
    LibraryUi ui;
    NdrDbase db;
    if (!LoadEditorDatabase(db, o.database, -1)) return kExitFailed;
    LibraryIndex lib;
    lib.Scan(db, file);
    PrintRecords(lib);
    if (std::fflush(stdout) != 0) return kExitFailed;
    return ui.failures ? kExitFailed : kExitOk;
}

// All checks come before Add, so a refused FILE, group or name leaves the stored components as
// they were. Success is judged by the record found afterwards and by Save.
int RunAdd(const Options& o) {
    if (o.positional.size() != 1 || o.group.empty()) {
        PrintError("library add needs one FILE and --group G (try library --help)");
        return kExitUsage;
    }
    // The group is a folder of the library: one plain name.
    const std::string& group = o.group;
    if (!IsPlainGroupName(group)) {
        PrintError("--group needs a plain folder name, not \"" + group + "\"");
        return kExitUsage;
    }
    LibraryUi ui;
    NdrDbase db;
    if (!LoadEditorDatabase(db, o.database, -1)) return kExitFailed;
    const std::string& file = o.positional[0];
    std::unique_ptr<SModule> smod = BuildFromFile(file, db);
    if (!smod) {
        PrintError(file + ": no SuperModule can be made of it");
        return kExitFailed;
    }
    const std::string name = smod->TypeName();
    // The length is tested here because no naming dialog runs: 20 passes, 21 is refused.
    if (name.empty() || name.size() > kMaxComponentName) {
        PrintError(file + ": the SuperModule's name \"" + name + "\" must have 1 to " +
                   std::to_string(kMaxComponentName) + " characters (the program's title)");
        return kExitFailed;
    }
    if (!db.NameIsFree(name)) {
        PrintError(file + ": \"" + name + "\" is the name of an operator");
        return kExitFailed;
    }
    LibraryIndex lib;
    lib.Scan(db, LibraryPath(o));
    // Needs the scan above, as the lookup works on the index. Stopping here keeps the existing
    // component, since Add is not reached without --replace.
    if (lib.FindComponent(name) && !o.replace) {
        PrintError("\"" + name + "\" is already in the library (--replace overwrites it)");
        return kExitFailed;
    }
    // The callback stands where the editor would ask for a group. It ignores the groups it is
    // offered and answers with --group each time, so nothing waits for input.
    const bool added = lib.Add(*smod, db, [&group](const std::vector<std::string>&) {
        return std::optional<std::string>(group);
    });
    const LibRecord* rec = added ? lib.FindComponent(name) : nullptr;
    // Copied out before Save, so the final print needs nothing from the record afterwards.
    const std::string path = rec ? lib.ComponentPath(*rec) : std::string();
    // Save stands first in the condition, so it runs even when Add failed or left no record;
    // swapping the two would skip it then.
    if (!lib.Save() || !rec) {
        PrintError("\"" + name + "\" could not be stored in " + lib.Directory());
        return kExitFailed;
    }
    std::printf("%s\n", path.c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int RunRebuild(const Options& o) {
    if (!o.positional.empty() || !o.group.empty() || o.replace) {
        PrintError("library rebuild takes no FILE, --group or --replace (try library --help)");
        return kExitUsage;
    }
    LibraryUi ui;
    NdrDbase db;
    if (!LoadEditorDatabase(db, o.database, -1)) return kExitFailed;
    LibraryIndex lib;
    // The last two arguments are given here, while list and add leave them to their defaults.
    lib.Scan(db, LibraryPath(o), GroupChooser(), false);
    const size_t n = lib.Records().size();
    const std::string dir = lib.Directory();
    // The total is printed only after this succeeds, so a count on stdout means the index was
    // written. Components that failed to open do not prevent the write; they show in the exit
    // status below.
    if (!lib.Save(true)) {
        PrintError(dir + ": cannot write " + kLibraryIndexName);
        return kExitFailed;
    }
    std::printf("%zu components in %s\n", n, dir.c_str());
    if (std::fflush(stdout) != 0) return kExitFailed;
    return ui.failures ? kExitFailed : kExitOk;
}

// The command name must come first, with options after it. The options are parsed before the name
// is compared, so with both wrong the option is the one reported.
int RunLibrary(const std::vector<std::string>& args) {
    if (args.empty()) {
        HelpLibrary(stderr);
        return kExitUsage;
    }
    Options o;
    if (!ParseOptions(std::vector<std::string>(args.begin() + 1, args.end()), o)) return kExitUsage;
    if (args[0] == "list") return RunList(o);
    if (args[0] == "add") return RunAdd(o);
    if (args[0] == "rebuild") return RunRebuild(o);
    PrintError("unknown library command \"" + args[0] + "\" (try library --help)");
    return kExitUsage;
}

const CommandFamily kLibraryFamily{"library", "the SuperModule library (list, add, rebuild)",
                                   &RunLibrary, &HelpLibrary};

}  // namespace

}  // namespace morvelin::cli
