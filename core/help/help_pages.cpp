/*
 * Builds the program's help: HTML pages for commands, menus and modules, and the Qt help project
 * that binds them to the manual. CommandPages walks the command and menu tables and returns
 * finished pages. HelpProjectXml takes those pages, adds the fixed list from ManualPages and
 * writes contents, keywords and file list. What holds it together is the file name: it is computed
 * from menu and command texts, so links, pages and project agree only while each name comes from
 * CommandPageFile or MenuPageFile. Single lookups by command id or window name read the same
 * tables, which are built on first use and not changed afterwards.
 */
#include "core/help/help_pages.h"

#include <cstring>
#include <map>
#include <set>

#include "core/commands/commands.h"
#include "core/edit/module_help.h"

namespace morvelin {

namespace {

// A menu or command text without its mnemonic mark and shown keys.
std::string Plain(const char* text) {
    // Copying ends at the tab, since what follows it in a menu text is the shown key:
    // "&Open\tCtrl+O" gives "Open". A null text gives an empty string.
    std::string out;
    for (const char* p = text; p && *p && *p != '\t'; ++p)
        if (*p != '&') out += *p;
    return out;
}

// Makes a file name part: ASCII letters are lowered, digits kept, and each run of other characters
// becomes one hyphen, with none at either end. "Save As..." gives "save-as". Bytes of a UTF-8
// character such as the ▸ in a menu path count as other characters, so "File ▸ Export" gives
// "file-export". Different texts can give the same slug, so callers that need unique names must
// check.
std::string Slug(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (word)
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

// The desktop's keys of the standard actions, as this desktop has them.
const std::map<std::string, std::string>& StandardKeys() {
    // The left side is the name as written in a command's keys entry, brackets included; a name
    // without a row here is shown unchanged by CommandKeysText.
    static const std::map<std::string, std::string> keys = {
        {"<New>", "Ctrl+N"},          {"<Open>", "Ctrl+O"},        {"<Close>", "Ctrl+W"},
        {"<SaveAs>", "Ctrl+Shift+S"}, {"<Quit>", "Ctrl+Q"},        {"<ZoomIn>", "Ctrl++"},
        {"<ZoomOut>", "Ctrl+-"},      {"<NextChild>", "Ctrl+Tab"},
    };
    return keys;
}

// The menus a command stands in, menu bar order, each once by title.
std::vector<const MenuInfo*> MenusOf(const CommandInfo& c) {
    // The result points into MenuTable(), so it is valid only as long as that table is.
    std::vector<const MenuInfo*> out;
    std::set<std::string> titles;
    for (const MenuInfo& m : MenuTable()) {
        // A command's menus value is a set of bits, one test for each menu, so a command can stand
        // in several menus.
        if (!(c.menus & m.id)) continue;
        // The title is put together just as MenuPath does it. Menus that would share a page
        // therefore count as one here, and a command page does not link twice to the same menu
        // page.
        std::string title = Plain(m.title);
        if (m.parent != kMenuNone)
            if (const MenuInfo* p = FindMenuInfo(m.parent)) title = Plain(p->title) + " ▸ " + title;
        if (titles.insert(title).second) out.push_back(&m);
    }
    return out;
}

// Gives the title with its parent's in front, one level up only: a submenu of a submenu would not
// show the outermost title. A parent that FindMenuInfo does not know is left out.
std::string MenuPath(const MenuInfo& m) {
    std::string title = Plain(m.title);
    if (m.parent != kMenuNone)
        if (const MenuInfo* p = FindMenuInfo(m.parent)) title = Plain(p->title) + " ▸ " + title;
    return title;
}

// HelpProjectXml recognises menu pages by the "menu-" prefix, so the two must change together.
// Menus with equal paths get the same file name, and CommandPages relies on that to merge them.
std::string MenuPageFile(const MenuInfo& m) { return "menu-" + Slug(MenuPath(m)) + ".html"; }

// Decides whether a command has a page at all. Page making, menu rows and CommandPageFile all ask
// here, so that no menu row links to a command that was passed over.
bool InAMenu(const CommandInfo& c) {
    return c.menus != kMenuNone && !(c.flags & kCmdHidden) && c.text && *c.text;
}

// Escapes the title, but inserts the body as it is, because the body already holds markup. Callers
// must escape each piece of text they put into it.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscaped(title) +
           "</title><link rel=\"stylesheet\" href=\"style.css\"></head><body>\n<h1>" +
           HtmlEscaped(title) + "</h1>\n" + body + "</body></html>\n";
}

// A few words more than the status line says, for the commands where the
// status line alone leaves a question open.
const std::map<int, const char*>& MoreAbout() {
    using namespace cmd;
    // Plain text, not HTML: CommandPages escapes it and sets it as a second paragraph after the
    // status tip.
    static const std::map<int, const char*> more = {
        {kFileSave,
         "Writes the program to the file it came from, in the form its name says: .ndx keeps "
         "positions, visibility and SuperModules, .ndr is the plain text the device reads. The "
         "file it replaces is kept as a backup (.bak)."},
        {kFileSaveAs, "Asks for a name and a form (.ndx or .ndr), then saves as Save does."},
        {kMidiSend,
         "Sends the active program to the Vortan over the link chosen in Preferences ▸ Comms "
         "Type (MIDI, a serial line or a file). The status bar shows how much has gone."},
        {kMidiGet,
         "Asks the Vortan for the program it holds. When it answers, you are asked before the "
         "program replaces the active one."},
        {kEditUndo, "Takes back the last command whole, however many modules it changed."},
        {kEditRedo, "Does the last undone command again."},
        {kAddModule,
         "Opens Add Operator: pick an operator or a library component; the new modules come "
         "after the selection."},
        {kCompareWithFile,
         "Shows, beside the program, what differs between it and another program file: modules "
         "added, removed or renamed, values, connections, comments and SuperModules. Select a "
         "row to find the module; Take this value or Take all brings the other program's values "
         "in, one undoable step each."},
        {kCompareWithSaved,
         "As Compare with File, against the file the program was last saved to."},
        {kContextHelp,
         "After this command, click on a part of a window: a module in a program view opens the "
         "page of its operator; a control of a dialog says what it does."},
        {kHelp, "Opens the page of the window you are working in."},
    };
    return more;
}

}  // namespace

// Each input character is looked at once, so the ampersand that begins a written entity is not
// escaped again. Calling this twice on the same text would do that. Double quotes are covered but
// single quotes are not, so attribute values must stand in double quotes.
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The order here is the order of the contents in HelpProjectXml, and the words after each title
// become index keywords beside the title itself. File names returned by PageForWindow must appear
// in this list to be part of the help project.
const std::vector<ManualPage>& ManualPages() {
    static const std::vector<ManualPage> pages = {
        {"index.html", "Morvelin", {"getting started", "demo program", "manual"}},
        {"using-help.html", "Using Help", {"help", "F1", "What's This", "search"}},
        {"files.html",
         "Programs and files",
         {".ndr", ".ndx", "backup", "plain form", "extended form"}},
        {"text-view.html", "The text view", {"text view", "Nodrel text", "in-place editing"}},
        {"graphic-view.html",
         "The graphic view",
         {"graphic view", "boxes", "wires", "connect", "zoom"}},
        {"editing.html", "Editing a program", {"Add Operator", "find", "undo", "redo", "compare"}},
        {"specifier-display.html",
         "The specifier display and module editors",
         {"specifier display", "values", "harmonics", "waveform", "text block"}},
        {"supermodules.html",
         "SuperModules and the library",
         {"SuperModule", "library", "combine"}},
        {"device.html",
         "Talking to the Vortan",
         {"MIDI", "serial", "simulator", "send", "get", "monitor", "database"}},
        {"printing.html",
         "Printing and pictures",
         {"print", "print setup", "export picture", "PDF"}},
        {"preferences.html", "Preferences", {"colours", "fonts", "settings", "dark look"}},
        {"recovery.html", "Recovering work", {"recovery", "autosave", "crash"}},
        {"command-line.html",
         "The command-line tool",
         {"morvelin-cli", "convert", "check", "diff"}},
        {"modules.html", "Modules", {"modules", "operators"}},
    };
    return pages;
}

// Returns an empty string for an unknown id and for a command without keys; CommandPages writes
// "none" in the latter case.
std::string CommandKeysText(int id) {
    const CommandInfo* c = FindCommand(id);
    if (!c) return std::string();
    std::string keys;
    // A keys entry wins over the text after the tab, which is used only when there is no entry.
    if (c->keys && *c->keys) {
        // Alternatives are separated by a bar and only the first is shown: "F3|Ctrl+G" gives "F3".
        // Without a bar, find returns npos and substr takes the whole entry.
        const std::string all = c->keys;
        const std::string first = all.substr(0, all.find('|'));
        const auto standard = StandardKeys().find(first);
        keys = standard != StandardKeys().end() ? standard->second : first;
    } else if (const char* tab = c->text ? std::strchr(c->text, '\t') : nullptr) {
        keys = tab + 1;  // shown in the menu, handled by the view
    }
    return keys;
}

// Returns an empty string when the id is unknown or the command has no page. Otherwise the name
// comes from the first menu in table order, so a command in several menus still has one page:
// "Save As..." under File gives "file-save-as.html". Reordering the menu table can therefore
// rename pages.
std::string CommandPageFile(int id) {
    const CommandInfo* c = FindCommand(id);
    if (!c || !InAMenu(*c)) return std::string();
    const std::vector<const MenuInfo*> menus = MenusOf(*c);
    const std::string menu = menus.empty() ? std::string() : Slug(MenuPath(*menus.front()));
    return menu + "-" + Slug(Plain(c->text)) + ".html";
}

// Returns the command pages first, in table order, then the menu pages.
std::vector<HelpPage> CommandPages() {
    std::vector<HelpPage> pages;
    std::set<std::string> files;
    for (const CommandInfo& c : CommandTable()) {
        if (!InAMenu(c)) continue;
        HelpPage p;
        p.file = CommandPageFile(c.id);
        // Commands with the same text in the same first menu share a file name. The first in the
        // table supplies the page, and links for the others lead to it.
        if (!files.insert(p.file).second) continue;
        p.title = Plain(c.text);
        std::string body;
        // The full stop is added here, so a status tip is expected to come without one.
        if (c.statusTip) body += "<p>" + HtmlEscaped(c.statusTip) + ".</p>\n";
        if (auto more = MoreAbout().find(c.id); more != MoreAbout().end())
            body += "<p>" + HtmlEscaped(more->second) + "</p>\n";
        body += "<table>\n";
        std::string where;
        for (const MenuInfo* m : MenusOf(c)) {
            if (!where.empty()) where += ", ";
            where += "<a href=\"" + MenuPageFile(*m) + "\">" + HtmlEscaped(MenuPath(*m)) + "</a>";
        }
        body += "<tr><th>Menu</th><td>" + where + "</td></tr>\n";
        const std::string keys = CommandKeysText(c.id);
        body += "<tr><th>Keys</th><td>" + (keys.empty() ? std::string("none") : HtmlEscaped(keys)) +
                "</td></tr>\n";
        body += "</table>\n";
        p.html = Page(p.title, body);
        // The title and the shown keys both go into the index, so a reader can look up a command
        // by its key.
        p.keywords = {p.title};
        if (!keys.empty()) p.keywords.push_back(keys);
        pages.push_back(std::move(p));
    }
    // One page a menu, its commands in menu order.
    std::set<std::string> menuFiles;
    for (const MenuInfo& m : MenuTable()) {
        HelpPage p;
        p.file = MenuPageFile(m);
        if (!menuFiles.insert(p.file).second) continue;  // the frame's and the program's File
        p.title = MenuPath(m) + " menu";
        std::string body = "<table>\n";
        // Holds the ids already written to this page. It spans all menus merged below, so a
        // command found in two menus of the same path gets one row.
        std::set<int> listed;
        // Collects the rows of each menu that maps to this file name, not just those of m, because
        // the later menus with that name are skipped above.
        for (const MenuInfo& same : MenuTable()) {
            if (MenuPageFile(same) != p.file) continue;
            for (const MenuRow& row : MenuRows(same.id)) {
                // The kind is tested first, so that a row that is not a command does not put its
                // command value into the set.
                if (row.kind != MenuRow::kCommand || !listed.insert(row.command).second) continue;
                const CommandInfo* c = FindCommand(row.command);
                if (!c || !InAMenu(*c)) continue;
                const std::string keys = CommandKeysText(c->id);
                body += "<tr><td><a href=\"" + CommandPageFile(c->id) + "\">" +
                        HtmlEscaped(Plain(c->text)) + "</a></td><td>" + HtmlEscaped(keys) +
                        "</td><td>" + HtmlEscaped(c->statusTip ? c->statusTip : "") +
                        "</td></tr>\n";
            }
        }
        body += "</table>\n";
        p.html = Page(p.title, body);
        p.keywords = {p.title};
        pages.push_back(std::move(p));
    }
    return pages;
}

// Empty parts are left out; a module with no class, description or fields still gives a page with
// its title.
std::string ModuleHelpHtml(const ModuleHelp& help) {
    std::string body;
    if (!help.className.empty()) body += "<p>Class: " + HtmlEscaped(help.className) + "</p>\n";
    if (!help.description.empty()) body += "<p>" + HtmlEscaped(help.description) + "</p>\n";
    if (!help.fields.empty()) {
        body +=
            "<table>\n<tr><th>Field</th><th>Type</th><th>Limits</th><th>Default</th>"
            "<th>Description</th></tr>\n";
        for (const HelpFieldRow& f : help.fields) {
            std::string name = HtmlEscaped(f.name);
            if (!f.group.empty()) name += " <small>(" + HtmlEscaped(f.group) + ")</small>";
            body += "<tr><td>" + name + "</td><td>" + HtmlEscaped(f.type) + "</td><td>" +
                    HtmlEscaped(f.limits) + "</td><td>" + HtmlEscaped(f.defaultValue) +
                    "</td><td>" + HtmlEscaped(f.description) + "</td></tr>\n";
        }
        body += "</table>\n";
    }
    return Page(help.title, body);
}

// Expects the pages from CommandPages and refers to them by file name only; writing their HTML to
// disk is up to the caller. Titles and keywords are escaped, while file names go in as they are:
// those made by Slug hold only lowercase letters, digits and hyphens.
std::string HelpProjectXml(const std::vector<HelpPage>& generated) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QtHelpProject version=\"1.0\">\n"
        "<namespace>" +
        std::string(kHelpNamespace) +
        "</namespace>\n<virtualFolder>doc</virtualFolder>\n<filterSection>\n<toc>\n";
    x += "<section title=\"Morvelin\" ref=\"index.html\">\n";
    // The front page is left out because the enclosing section already stands for it.
    for (const ManualPage& p : ManualPages())
        if (std::string(p.file) != kHelpFrontPage)
            x += "  <section title=\"" + HtmlEscaped(p.title) + "\" ref=\"" + p.file + "\"/>\n";
    // The "Menus" heading has no page of its own, so it opens the first menu page. With no menu
    // page among the generated ones its reference stays empty.
    std::string firstMenu;
    for (const HelpPage& p : generated)
        if (firstMenu.empty() && p.file.rfind("menu-", 0) == 0) firstMenu = p.file;
    x += "  <section title=\"Menus\" ref=\"" + firstMenu + "\">\n";
    for (const HelpPage& p : generated) {
        // Command pages get no entry in the contents; they are reached through the menu pages and
        // the keywords. Comparing rfind at position 0 with 0 tests for the prefix alone.
        if (p.file.rfind("menu-", 0) != 0) continue;
        x += "    <section title=\"" + HtmlEscaped(p.title) + "\" ref=\"" + p.file + "\"/>\n";
    }
    x += "  </section>\n</section>\n</toc>\n<keywords>\n";
    for (const ManualPage& p : ManualPages()) {
        x += "<keyword name=\"" + HtmlEscaped(p.title) + "\" ref=\"" + p.file + "\"/>\n";
        for (const char* k : p.keywords)
            x += "<keyword name=\"" + HtmlEscaped(k) + "\" ref=\"" + p.file + "\"/>\n";
    }
    for (const HelpPage& p : generated)
        for (const std::string& k : p.keywords)
            x += "<keyword name=\"" + HtmlEscaped(k) + "\" ref=\"" + p.file + "\"/>\n";
    // The style sheet is listed because each page made by Page links to it by this name.
    x += "</keywords>\n<files>\n<file>style.css</file>\n";
    for (const ManualPage& p : ManualPages()) x += "<file>" + std::string(p.file) + "</file>\n";
    for (const HelpPage& p : generated) x += "<file>" + p.file + "</file>\n";
    x += "</files>\n</filterSection>\n</QtHelpProject>\n";
    return x;
}

// Maps a window's name to the manual page that F1 help should open. The match is exact and
// case-sensitive, so renaming a window without changing its row here sends its help to the front
// page.
std::string PageForWindow(const std::string& name) {
    static const std::map<std::string, std::string> pages = {
        {"CMorvelinView", "text-view.html"},
        {"GrafView", "graphic-view.html"},
        {"CTextVw", "files.html"},
        {"OpDialog", "editing.html"},
        {"FindReplaceDialog", "editing.html"},
        {"ExternalControlDialog", "editing.html"},
        {"InputDlg", "editing.html"},
        {"UndoTreeDialog", "editing.html"},
        {"SpecDialog", "specifier-display.html"},
        {"GridWind", "specifier-display.html"},
        {"PointEditor", "specifier-display.html"},
        {"TextBlockEditor", "specifier-display.html"},
        {"SuperModuleDialog", "supermodules.html"},
        {"SaveToLibraryDialog", "supermodules.html"},
        {"CommsTypeDialog", "device.html"},
        {"SerialDialog", "device.html"},
        {"MidiConfigDialog", "device.html"},
        {"MidiControllerDialog", "device.html"},
        {"MidiMonitor", "device.html"},
        {"TextDialog", "device.html"},
        {"UserObjectWindow", "device.html"},
        {"UserSetupDialog", "preferences.html"},
        {"PrintControlDialog", "printing.html"},
        {"PageSetupDialog", "printing.html"},
        {"ModuleHelpWindow", "modules.html"},
        {"CompareWindow", "editing.html"},
    };
    auto found = pages.find(name);
    return found == pages.end() ? std::string(kHelpFrontPage) : found->second;
}

}  // namespace morvelin
