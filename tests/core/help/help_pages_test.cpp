// The manual's generated pages: one for every menu command, with the keys
// a person presses, each listed in the help project, and the operator
// pages' HTML.
#include "core/help/help_pages.h"

#include <gtest/gtest.h>

#include <set>

#include "core/commands/commands.h"
#include "core/edit/module_help.h"

namespace morvelin {
namespace {

// Checks both directions: generated pages must have distinct file names, and each command table
// entry must have a page name exactly when a menu shows it.
TEST(HelpPages, EveryMenuCommandHasOnePageListedInTheProject) {
    const std::vector<HelpPage> pages = CommandPages();
    std::set<std::string> files;
    for (const HelpPage& p : pages) {
        // insert().second is false for a name already in the set, so two commands sharing a page
        // fail here; the filled set then serves the lookups below.
        EXPECT_TRUE(files.insert(p.file).second) << "two pages named " << p.file;
        EXPECT_NE(p.html.find("<title>" + HtmlEscaped(p.title) + "</title>"), std::string::npos)
            << p.file;
    }
    const std::string project = HelpProjectXml(pages);
    for (const CommandInfo& c : CommandTable()) {
        const std::string file = CommandPageFile(c.id);
        const bool inMenu = c.menus != kMenuNone && !(c.flags & kCmdHidden) && c.text && *c.text;
        // Both sides are negated: a command that is hidden, has no text or sits in no menu must
        // give an empty name, and every other command a nonempty one.
        EXPECT_EQ(file.empty(), !inMenu) << c.id;
        if (file.empty()) continue;
        EXPECT_TRUE(files.count(file)) << file;
        EXPECT_NE(project.find("<file>" + file + "</file>"), std::string::npos) << file;
    }
    // The project text was built from the command pages alone, so HelpProjectXml has to add these
    // pages by itself.
    for (const ManualPage& m : ManualPages())
        EXPECT_NE(project.find("<file>" + std::string(m.file) + "</file>"), std::string::npos);
}

TEST(HelpPages, KeysAreWrittenAsTheyArePressed) {
    struct Case {
        int id;
        const char* keys;
    };
    for (const Case& c :
         {Case{cmd::kFileSaveAs, "Ctrl+Shift+S"}, Case{cmd::kEditUndo, "Ctrl+Z"},
          Case{cmd::kHelp, "F1"}, Case{cmd::kDeleteModule, "Del"}, Case{cmd::kFileSave, ""}})
        EXPECT_EQ(CommandKeysText(c.id), c.keys) << c.id;
    EXPECT_EQ(CommandPageFile(cmd::kFileSaveAs), "file-save-as.html");
}

TEST(HelpPages, OperatorPagesEscapeWhatTheDatabaseSays) {
    ModuleHelp help;
    help.title = "DELAY";
    help.description = "a <b>delay</b> & more";
    help.fields.push_back({"time", "ED_FLOAT", "0 .. 1000", "250", "delay time", ""});
    const std::string html = ModuleHelpHtml(help);
    EXPECT_NE(html.find("<title>DELAY</title>"), std::string::npos);
    // Ampersands must be escaped before the angle brackets or in the same pass; otherwise the new
    // &lt; would become &amp;lt; and this search would fail.
    EXPECT_NE(html.find("a &lt;b&gt;delay&lt;/b&gt; &amp; more"), std::string::npos);
    EXPECT_NE(html.find("<td>time</td><td>ED_FLOAT</td><td>0 .. 1000</td>"), std::string::npos);
}

TEST(HelpPages, WindowsHaveTheirPages) {
    EXPECT_EQ(PageForWindow("UserSetupDialog"), "preferences.html");
    EXPECT_EQ(PageForWindow("SerialDialog"), "device.html");
    // A window name without a page of its own falls back to the front page.
    EXPECT_EQ(PageForWindow("SomethingElse"), kHelpFrontPage);
}

}  // namespace
}  // namespace morvelin
