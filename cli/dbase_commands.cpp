// morvelin-cli dbase: module database tools.
//
//   dbase list [FILE] [--channels N]     every operator with its class and fields
//   dbase store IN OUT [--channels N]    re-writes a database in the stored form
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/options.h"
#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"

namespace morvelin::cli {

namespace {

// Loads a module database and either prints it as text or writes it back in the stored form. The
// family object at the end hands RunDbase and HelpDbase to the dispatcher; RunDbase takes off the
// command name and passes the remaining arguments to RunList or RunStore, which share ParseArgs
// and Load. Wrong arguments give kExitUsage before a database is loaded, and a failed load or save
// gives kExitFailed after a message.
void HelpDbase(std::FILE* out) {
    std::fprintf(out,
                 "Usage: morvelin-cli dbase list [FILE] [--channels N]\n"
                 "       morvelin-cli dbase store IN OUT [--channels N]\n\n"
                 "list   loads a module database (description text or stored form) as the\n"
                 "       editor does, with the pass-through operators added, and prints every\n"
                 "       operator with its class and fields. Without FILE, the database the\n"
                 "       editor reads (morvelin-cli --help says where it is).\n"
                 "store  loads IN (either form) and writes it to OUT in the stored form.\n\n"
                 "--channels N  limits the head operators' channel blocks to N (0 = no limit).\n");
}

// Splits the arguments into positional ones and the --channels option.
bool ParseArgs(const std::vector<std::string>& args, std::vector<std::string>& positional,
               int& channels) {
    // 0 means no limit, which is what holds when the option is left out.
    channels = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        // Tested before the general case, so that a trailing --channels gets its own message
        // instead of a search for a value past the end of the arguments.
        if (a == "--channels" && i + 1 >= args.size()) {
            PrintError("--channels needs a number");
            return false;
        } else if (IsOption(a, "--channels")) {
            OptionValue(args, i, "--channels", value);
        } else if (a.size() > 1 && a[0] == '-') {
            PrintError("unknown option \"" + a + "\"");
            return false;
        } else {
            positional.push_back(a);
            // Only --channels reaches the number check below. It runs for each occurrence, so the
            // last of several valid values wins.
            continue;
        }
        long n = 0;
        // The upper bound fits in any int, so the cast below loses nothing.
        if (!WholeNumber(value, 0, 32767, n)) {
            PrintError("--channels needs a number from 0 to 32767, not \"" + value + "\"");
            return false;
        }
        channels = static_cast<int>(n);
    }
    return true;
}

bool Load(NdrDbase& db, const std::string& path, int channels) {
    if (db.LoadDatabase(path, channels)) return true;
    // Prints the message itself, so callers only return kExitFailed. The general text stands in
    // when the database gives no reason.
    PrintError(path + ": " +
               (db.LastError().empty() ? "cannot read the module database" : db.LastError()));
    return false;
}

// One entry as "TYPE  name  KEY:value ...", indented by its nesting depth.
void PrintEntry(const OperatorEntry& e, int depth) {
    // Two blanks plus two for each level: depth 0 starts at column 2, depth 2 at column 6.
    std::string line(static_cast<std::size_t>(2 + 2 * depth), ' ');
    const OperatorField* type = e.FindField(AttributeCode::TYPE);
    std::string keyword = type ? type->GetText() : "(no type)";
    // Pads short keywords to 14 characters so the names line up; the max keeps resize from cutting
    // a longer one.
    keyword.resize(std::max<std::size_t>(keyword.size(), 14), ' ');
    line += keyword;
    const OperatorField* name = e.FindField(AttributeCode::NAME);
    if (name) line += " " + name->GetText();
    for (const auto& f : e.Fields()) {
        // Compares the field objects, not their codes: just the two fields already printed are
        // left out, and a missing name skips nothing.
        if (f.get() == type || f.get() == name) continue;
        const char* key = AttributeKeywordOf(f->Code());
        // A code without a keyword still shows, by number: code 57 would print as "code57".
        const std::string k = key ? key : "code" + std::to_string(static_cast<int>(f->Code()));
        const std::string v = f->GetText();
        if (f->Code() == AttributeCode::DESCRIPTION)
            line += "  " + k + ":\"" + v + "\"";
        else
            line += "  " + k + ":" + v;
    }
    // Line breaks are escaped too, as keepLineBreaks is left false, so an entry always takes one
    // line.
    std::printf("%s\n", Printable(line).c_str());
}

void PrintOperator(const OperatorDesc& d) {
    const std::string cls = d.OperatorClass();
    const std::string text = d.AttributeText(FieldType::OPERATOR, AttributeCode::DESCRIPTION);
    // Names and texts are printed whole: a zero byte or another control
    // character in them is shown escaped instead of cutting the line.
    const std::string head = (d.Name().empty() ? std::string("(no name)") : d.Name()) + "  class " +
                             (cls.empty() ? std::string("(none)") : cls) +
                             (text.empty() ? std::string() : "  \"" + text + "\"");
    std::printf("%s\n", Printable(head).c_str());
    // Counts the open MULTIPLE groups. MULTIPLE, an inner entry and MULTIPLEEND print at depths 0,
    // 1 and 0, so the end lines up with its start.
    int depth = 0;
    for (const auto& e : d.Entries()) {
        switch (e->Type()) {
        // The head line above stands for this entry. The continue goes on with the loop, not just
        // out of the switch.
        case FieldType::OPERATOR: continue;
        case FieldType::MULTIPLEEND:
            // An end without a start stays at depth 0; a depth of -2 would make the indent
            // negative, and its cast to size_t a huge length.
            if (depth > 0) --depth;
            PrintEntry(*e, depth);
            break;
        case FieldType::MULTIPLE:
            PrintEntry(*e, depth);
            ++depth;
            break;
        default: PrintEntry(*e, depth); break;
        }
    }
}

int RunList(const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    int channels = 0;
    if (!ParseArgs(args, pos, channels)) return kExitUsage;
    if (pos.size() > 1) {
        PrintError("dbase list takes at most one FILE (try dbase --help)");
        return kExitUsage;
    }
    const std::string file = pos.empty() ? DatabaseFileName(-1).path : pos[0];
    NdrDbase db;
    if (!Load(db, file, channels)) return kExitFailed;
    // Must come after the load and before the loop, so that the pass-through operators are listed
    // and counted too.
    db.AddNodeOperators();
    for (const auto& d : db.Operators()) {
        PrintOperator(*d);
        std::printf("\n");
    }
    std::printf("%zu operators\n", db.OperatorCount());
    // Output is buffered, so a write error such as a full disk may only show at the flush; it then
    // becomes the exit status.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int RunStore(const std::vector<std::string>& args) {
    std::vector<std::string> pos;
    int channels = 0;
    if (!ParseArgs(args, pos, channels)) return kExitUsage;
    // Both names are required: unlike list, store does not fall back to the editor's own database.
    if (pos.size() != 2) {
        PrintError("dbase store needs IN and OUT (try dbase --help)");
        return kExitUsage;
    }
    NdrDbase db;
    if (!Load(db, pos[0], channels)) return kExitFailed;
    // AddNodeOperators is not called here, so the pass-through operators are not added to what
    // gets written.
    if (!db.SaveDatabase(pos[1])) {
        PrintError(pos[1] + ": " + db.LastError());
        return kExitFailed;
    }
    return kExitOk;
}

int RunDbase(const std::vector<std::string>& args) {
    if (args.empty()) {
        HelpDbase(stderr);
        return kExitUsage;
    }
    // The empty case has returned above, so begin() + 1 is valid; with a command alone, rest is
    // empty.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "list") return RunList(rest);
    if (args[0] == "store") return RunStore(rest);
    PrintError("unknown dbase command \"" + args[0] + "\" (try dbase --help)");
    return kExitUsage;
}

// Constructing this object is what registers the family, so it must stay even though no code here
// refers to it.
const CommandFamily kDbaseFamily{"dbase", "module database tools (list, store)", &RunDbase,
                                 &HelpDbase};

}  // namespace

}  // namespace morvelin::cli
