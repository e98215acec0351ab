// The editor's manual: the pages made from the command table (one for
// each menu command, with its keys, and one for each menu), the pages
// made from the module database (one for each operator), the help project
// the build turns into the help file, and which page belongs to which
// window.
#pragma once

#include <string>
#include <vector>

namespace morvelin {

struct ModuleHelp;

struct HelpPage {
    std::string file;                   // "file-save-as.html"
    std::string title;                  // "Save As..."
    std::string html;                   // the whole page
    std::vector<std::string> keywords;  // index entries
};

// A page written by hand (data/manual/), as the help project lists it.
struct ManualPage {
    const char* file;
    const char* title;
    std::vector<const char*> keywords;
};
// The hand-written pages, the contents in this order.
const std::vector<ManualPage>& ManualPages();

// The keys of a command as a person presses them ("Ctrl+Shift+S"; the
// desktop's own keys of a standard action spelled out); empty when none.
std::string CommandKeysText(int id);
// The file of a command's page; empty for a command with no menu item.
std::string CommandPageFile(int id);
// A page for every command that stands in a menu, then one for each menu.
std::vector<HelpPage> CommandPages();

// The page of one operator or SuperModule, from what the module help
// gives: its description and a table of its fields.
std::string ModuleHelpHtml(const ModuleHelp& help);

// The help project (Qt's .qhp form): namespace, the contents (the
// hand-written pages, the menus with their commands), the index keywords
// and every file.
std::string HelpProjectXml(const std::vector<HelpPage>& generated);

// The namespace of the help file and the page the help opens with.
inline constexpr const char* kHelpNamespace = "org.morvelin.manual";
inline constexpr const char* kHelpFrontPage = "index.html";
inline constexpr const char* kUsingHelpPage = "using-help.html";
inline constexpr const char* kModulesPage = "modules.html";

// The page for a window or dialog, by its object name or class name; the
// front page when none is known.
std::string PageForWindow(const std::string& name);

// Text made safe inside HTML.
std::string HtmlEscaped(const std::string& text);

}  // namespace morvelin
