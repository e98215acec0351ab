#include "core/commands/commands.h"
#include "core/commands/context_menu.h"
#include "core/nodrel/field_text.h"
#include "core/supermod/smodule.h"
#include "tests/core/textview/view_fixture.h"

namespace morvelin::testing {
namespace {

std::vector<std::string> Texts(const TextLine& line) {
    std::vector<std::string> out;
    for (const TextItem& i : line.items) out.push_back(i.text);
    return out;
}

TEST_F(ViewTest, OneLinePerModuleWithFieldSpacing) {
    Read(kViewProgram);
    Layout();
    ASSERT_EQ(layout.Lines().size(), 6u);
    const TextLine& filt = layout.Lines()[2];
    // Outputs are not drawn while the selection's show-outputs flag is off.
    EXPECT_EQ(Texts(filt), (std::vector<std::string>{"FILT", "\"filt\"", "adc-left", "k1-out",
                                                     "1.5", "\"low pass\""}));
    EXPECT_EQ(filt.top, 20);
    // Name: (0, y, width, y + height); first field 10 right of it; each
    // next one at left + width - 1 + 10; a field's rectangle has 8 units of
    // slack to the right and is one unit shorter than the line.
    EXPECT_EQ(filt.items[0].rect.left, 0);
    EXPECT_EQ(filt.items[0].rect.right, 24);
    EXPECT_EQ(filt.items[1].rect.left, 34);
    EXPECT_EQ(filt.items[1].rect.right, 34 + 36 - 1 + 8);
    EXPECT_EQ(filt.items[1].rect.bottom, 20 + 10 - 1);
    EXPECT_EQ(filt.items[2].rect.left, 34 + 36 - 1 + 10);
    // The hidden count of TAPS takes no room; MIX's count is drawn.
    EXPECT_EQ(Texts(layout.Lines()[4]), (std::vector<std::string>{"TAPS", "\"del\"", "10", "20"}));
    EXPECT_EQ(Texts(layout.Lines()[3]), (std::vector<std::string>{"MIX", "\"mix\"", "2", "filt-out",
                                                                  "0.5", "adc-right", "0.7"}));
    EXPECT_EQ(layout.ExtentY(), 60);
    // The widest line (the head's) ends with its last text, without slack.
    const TextItem& last = layout.Lines()[0].items.back();
    EXPECT_EQ(layout.ExtentX(), last.rect.left + 6 * static_cast<int>(last.text.size()));
    EXPECT_GT(layout.ExtentX(), filt.items.back().rect.right - kFieldHitSlack);
    // The model keeps the rectangles of the last paint.
    EXPECT_EQ(M("filt")->m_TextRect.right, 24);
    EXPECT_EQ(F("filt", "gain")->m_ConnRect.left, filt.items[4].rect.left);
}

TEST_F(ViewTest, OutputsShownWithTheFlag) {
    Read(kViewProgram);
    TextLayoutOptions opt;
    opt.showOutputs = true;
    Layout(opt);
    EXPECT_EQ(Texts(layout.Lines()[1]),
              (std::vector<std::string>{"KNOB", "\"k1\"", "out", "0.25"}));
    EXPECT_EQ(layout.Lines()[1].items[2].colour, kDimFieldColour);
}

TEST_F(ViewTest, LineNumbersSkipCommentLines) {
    Read("HEADM adc \"t\" tag adc-null adc-null\r\n;a comment\r\nKNOB k1 0.5\r\nTAIL tail\r\n");
    TextLayoutOptions opt;
    opt.lineNumbers = true;
    Layout(opt);
    ASSERT_EQ(layout.Lines().size(), 4u);
    std::vector<std::string> numbers;
    for (const TextLine& l : layout.Lines()) {
        const TextItem& first = l.items.front();
        numbers.push_back(first.kind == TextItemKind::LineNumber ? first.text : "-");
        if (first.kind == TextItemKind::LineNumber) {
            EXPECT_EQ(first.colour, kLineNumberColour);
        }
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "-", "2", "3"}));
    // The name starts at the margin; the comment's text is drawn in the
    // unconnected colour.
    EXPECT_EQ(layout.Lines()[2].nameRect.left, kLineNumberMargin);
    const TextItem& comment = layout.Lines()[1].items.back();
    EXPECT_EQ(comment.kind, TextItemKind::Field);
    EXPECT_EQ(comment.colour, DrawColour(kUnconnectColour));
    EXPECT_EQ(comment.text, ";a comment");
}

TEST_F(ViewTest, SuperModuleWindowSkipsHeadAndTailAndGreysHiddenFields) {
    {
        SuppressUndo quiet;
        ASSERT_TRUE(program->LoadNew("Empty"));
    }
    Layout();
    EXPECT_EQ(layout.Lines().size(), 2u);
    TextLayoutOptions sm;
    sm.skipHeadTail = true;
    sm.level = 1;
    Layout(sm);
    EXPECT_TRUE(layout.Lines().empty());
    EXPECT_EQ(GlobalVisibilityLevel(), 1);

    Read(kViewProgram);
    F("filt", "gain")->m_Level = 1;   // normally hidden outside
    F("filt", "label")->m_Level = 2;  // hidden even here
    Layout(sm);
    const TextLine* filt = layout.LineOf(M("filt"));
    ASSERT_NE(filt, nullptr);
    EXPECT_EQ(Texts(*filt),
              (std::vector<std::string>{"FILT", "\"filt\"", "adc-left", "k1-out", "1.5"}));
    EXPECT_TRUE(filt->items[4].greyBackground);
    EXPECT_FALSE(filt->items[3].greyBackground);
    // In an ordinary window the level-1 field is hidden.
    Layout();
    EXPECT_EQ(layout.LineOf(M("filt"))->items.size(), 4u);
}

TEST_F(ViewTest, ColourRules) {
    Read(kViewProgram);
    F("filt", "label")->m_Flags |= kFieldUnresolved;
    M("k1")->m_Marker = 1;
    Layout();
    auto nameColour = [&](const char* m) { return layout.LineOf(M(m))->items[0].colour; };
    EXPECT_EQ(nameColour("filt"), kDefaultTextColour);           // used by the head and the mixer
    EXPECT_EQ(nameColour("mix"), DrawColour(kUnconnectColour));  // nothing takes its output
    EXPECT_EQ(layout.LineOf(M("k1"))->items[0].text, "KNOB*");   // marker word set
    EXPECT_EQ(layout.LineOf(M("filt"))->items.back().colour, DrawColour(kBadSignalColour));
    // MIX's count field has dependants: light grey.
    EXPECT_EQ(layout.LineOf(M("mix"))->items[2].colour, kDimFieldColour);

    selection.SelectModule(M("filt"), 0);
    Layout();
    EXPECT_EQ(nameColour("filt"), DrawColour(kSelectionColour));
    selection.SelectField(F("filt", "gain"));
    Layout();
    EXPECT_EQ(nameColour("filt"), kDefaultTextColour);  // a field is selected
    const TextLine* filt = layout.LineOf(M("filt"));
    EXPECT_EQ(filt->items[4].colour, DrawColour(kSelectionColour));
    EXPECT_EQ(filt->items[3].colour, kDefaultTextColour);
}

TEST_F(ViewTest, HitTestSelectsModulesAndFields) {
    Read(kViewProgram);
    selection.SetProgram(program.get());
    Layout();
    // A field selects its module too.
    EXPECT_TRUE(layout.HitTest(selection, FieldAt("filt", "gain"), 0));
    EXPECT_EQ(selection.SelectedField(), F("filt", "gain"));
    EXPECT_EQ(selection.Modules(), (std::vector<Module*>{M("filt")}));
    EXPECT_EQ(selection.m_HitRect.left, layout.FieldRect(F("filt", "gain")).left);
    // The slack right of a field still hits it.
    const LRect r = layout.FieldRect(F("filt", "freq"));
    selection.ResetChangeCount();
    EXPECT_TRUE(layout.HitTest(selection, LPoint{r.right - 1, r.top + 2}, 0));
    EXPECT_EQ(selection.SelectedField(), F("filt", "freq"));
    // Empty space hits nothing and leaves the change counter at 0.
    selection.ResetChangeCount();
    EXPECT_FALSE(layout.HitTest(selection, LPoint{5000, 5}, 0));
    EXPECT_FALSE(layout.HitTest(selection, LPoint{5, 500}, 0));
    EXPECT_EQ(selection.ChangeCount(), 0);

    // Click, then Shift+click above: the range upward in program order.
    layout.HitTest(selection, NameAt("mix"), 0);
    layout.HitTest(selection, NameAt("k1"), kKeyShift);
    EXPECT_EQ(selection.Modules(), (std::vector<Module*>{M("k1"), M("filt"), M("mix")}));
    EXPECT_EQ(selection.SelectedField(), nullptr);
    // Ctrl+click toggles one module.
    layout.HitTest(selection, NameAt("filt"), kKeyControl);
    EXPECT_EQ(selection.Modules(), (std::vector<Module*>{M("k1"), M("mix")}));
    layout.HitTest(selection, NameAt("del"), kKeyControl);
    EXPECT_EQ(selection.Modules(), (std::vector<Module*>{M("k1"), M("mix"), M("del")}));
    // Shift from the first selected module (k1) downwards.
    layout.HitTest(selection, NameAt("del"), kKeyShift);
    EXPECT_EQ(selection.Count(), 4);
    // Shift with nothing selected behaves as a plain click.
    selection.Clear();
    layout.HitTest(selection, NameAt("filt"), kKeyShift);
    EXPECT_EQ(selection.Modules(), (std::vector<Module*>{M("filt")}));
}

TEST_F(ViewTest, SelectionForgetsDeletedModules) {
    Read(kViewProgram);
    selection.SetProgram(program.get());
    selection.SelectAll(program.get());
    EXPECT_EQ(selection.Count(), 6);
    {
        SuppressUndo quiet;
        program->DeleteModule(M("mix"));
    }
    selection.Prune();
    EXPECT_EQ(selection.Count(), 5);
    selection.SelectField(F("filt", "gain"));
    {
        SuppressUndo quiet;
        program->DeleteModule(M("filt"));
    }
    selection.Prune();
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(selection.SelectedField(), nullptr);
}

TEST_F(ViewTest, HoverTexts) {
    Read(kViewProgram);
    Layout();
    HoverTexts t = HoverTextsAt(layout, program.get(), FieldAt("filt", "gain"));
    EXPECT_EQ(t.bubble, "gain");
    EXPECT_EQ(t.status, "FILT: filt:gain = 1.5");
    const LRect r = layout.FieldRect(F("filt", "gain"));
    EXPECT_EQ(t.anchor.x, r.left + r.width() / 2);
    EXPECT_EQ(t.anchor.y, r.bottom + 20);
    // The item the bubble names: the pointer leaving it hides the bubble.
    EXPECT_TRUE(t.item.left == r.left && t.item.top == r.top && t.item.right == r.right &&
                t.item.bottom == r.bottom);
    t = HoverTextsAt(layout, program.get(), FieldAt("mix", "in2"));
    EXPECT_EQ(t.bubble, "in2");
    EXPECT_EQ(t.status, "MIX: mix:in2 from adc-right");
    F("mix", "in2")->m_Flags |= kFieldExternal;
    EXPECT_EQ(HoverTextsAt(layout, program.get(), FieldAt("mix", "in2")).status,
              "MIX: mix:in2 (not editable)");
    t = HoverTextsAt(layout, program.get(), NameAt("k1"));
    EXPECT_EQ(t.bubble, "");
    EXPECT_EQ(t.status, "KNOB: k1");
    EXPECT_EQ(HoverTextsAt(layout, program.get(), LPoint{9000, 9000}).status, "");

    EXPECT_TRUE(BubbleMouseMoved({0, 0}, {10, 5}));
    EXPECT_TRUE(BubbleMouseMoved({20, 20}, {5, 20}));
    EXPECT_FALSE(BubbleMouseMoved({0, 0}, {7, -7}));
}

TEST_F(ViewTest, HoverTextsOfAFieldInsideASuperModule) {
    // A SuperModule g holding the knob kk~2: the bubble names the field by
    // its path inside g (the instance name cut at "~") and passes through
    // g's substitutions; the status line names the top-level module.
    Read(
        "HEADM adc \"t\" tag adc-null adc-null\r\n;Ss=GROUP 1 G g\r\nKNOB kk~2 0.3\r\n"
        "TAIL tail\r\n");
    auto* g = dynamic_cast<SModule*>(M("g"));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->InnerCount(), 1u);
    g->m_Subs.keys[0] = "val";
    g->m_Subs.replacements[0] = "gain";
    g->m_Subs.bits = 1;
    Layout();
    ModuleField* value = FindFieldByAttribute("value", AttributeCode::NAME, *g->InnerAt(0));
    ASSERT_NE(value, nullptr);
    const LRect r = layout.FieldRect(value);
    ASSERT_FALSE(r.isEmpty());
    const HoverTexts t = HoverTextsAt(layout, program.get(), LPoint{r.left + 1, r.top + 1});
    EXPECT_EQ(t.bubble, "kk-gainue");
    EXPECT_EQ(t.status, "G: g:value = 0.3");
}

TEST_F(ViewTest, KeyboardNeighbours) {
    Read(kViewProgram);
    Layout();
    TextLayout::Step s = layout.Neighbour(selection, 1, 0);  // nothing selected: first line
    EXPECT_EQ(s.module, M("adc"));
    EXPECT_EQ(s.field, nullptr);
    selection.SelectModule(M("filt"), 0);
    s = layout.Neighbour(selection, 1, 0);
    EXPECT_EQ(s.field, F("filt", "opstart_name"));
    selection.SelectField(F("filt", "gain"));
    s = layout.Neighbour(selection, 0, 1);  // down keeps the column
    EXPECT_EQ(s.module, M("mix"));
    EXPECT_NE(s.field, nullptr);
    s = layout.Neighbour(selection, -10, 0);  // left stops at the name
    EXPECT_EQ(s.module, M("filt"));
    EXPECT_EQ(s.field, nullptr);
}

TEST_F(ViewTest, FieldEditRectangle) {
    ScrollGeometry g;
    g.SetClientSize(500, 500);
    g.SetExtent(2000, 2000);
    // Narrow field: widened to 100, 20 high, inflated by 2.
    LRect r = FieldEditRect(LRect{10, 40, 30, 49}, g, 3);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.right, 112);
    EXPECT_EQ(r.top, 38);
    EXPECT_EQ(r.bottom, 62);
    // A long value widens it symmetrically to 10 per character.
    r = FieldEditRect(LRect{10, 40, 30, 49}, g, 20);
    EXPECT_EQ(r.width(), 200);
    EXPECT_EQ(r.left, 8 - 48);
    // Zoomed and scrolled.
    g.ZoomIn();
    g.SetScrollPosition(0, 20);
    r = FieldEditRect(LRect{0, 40, 200, 60}, g, 1);
    EXPECT_EQ(r.top, 30 - 2);
    EXPECT_EQ(r.right, 300 + 2);
}

TEST_F(ViewTest, ContextMenuFromTheMaskTable) {
    Read(kViewProgram);
    using namespace cmd;
    const int S = kSeparator;
    const auto all = [](int) { return true; };
    struct Case {
        const char* name;
        std::vector<Module*> modules;
        ModuleField* field;
        std::vector<int> expected;
    } cases[] = {
        {"nothing", {}, nullptr, {kViewAsGraphic, S, kZoomIn, kZoomOut, kZoomToFit, S, kAddModule}},
        {"one module",
         {M("filt")},
         nullptr,
         {kViewAsGraphic, S, kZoomIn, kZoomOut, kZoomToFit, S, kEditCut, kEditCopy, S, kAddModule,
          kOnModules}},
        {"two modules",
         {M("filt"), M("mix")},
         nullptr,
         {kViewAsGraphic, S, kZoomIn, kZoomOut, kZoomToFit, S, kEditCut, kEditCopy, S, kAddModule,
          kCombineModules}},
        {"plain field",
         {},
         F("filt", "gain"),
         {kViewAsGraphic, S, kHideField, S, kZoomIn, kZoomOut, kZoomToFit, S, kEditCut, kEditCopy,
          S, kAddModule, kOnModules}},
        {"repeating field",
         {},
         F("mix", "lev2"),
         {kViewAsGraphic, S, kHideField, kAddRepeatingField, kDeleteRepeatingField, S, kZoomIn,
          kZoomOut, kZoomToFit, S, kEditCut, kEditCopy, S, kAddModule, kOnModules}},
        // A group whose count is hidden offers no repeat commands.
        {"hidden count",
         {},
         F("del", "time2"),
         {kViewAsGraphic, S, kHideField, S, kZoomIn, kZoomOut, kZoomToFit, S, kEditCut, kEditCopy,
          S, kAddModule, kOnModules}},
    };
    for (const Case& c : cases) {
        selection.Clear();
        for (Module* m : c.modules) selection.SelectModule(m, kKeyControl);
        if (c.field) selection.SelectField(c.field);
        const auto items =
            BuildContextMenuItems(kMaskTextView, ContextMenuState(selection, false), "", all);
        std::vector<int> got;
        for (const auto& i : items) got.push_back(i.command);
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // Own texts; Paste needs the paste bit.
    selection.SelectModule(M("filt"), 0);
    auto items = BuildContextMenuItems(kMaskTextView, ContextMenuState(selection, true), "", all);
    bool paste = false;
    for (const auto& i : items) {
        if (i.command == kEditPaste) paste = true;
        if (i.command == kZoomToFit) {
            EXPECT_EQ(i.text, "Zoom to fit");
        } else if (i.command == kOnModules) {
            EXPECT_EQ(i.text, "Module Info");
        } else if (i.command == kEditCut) {
            EXPECT_EQ(i.text, "");
        }
    }
    EXPECT_TRUE(paste);
    // Commands this build lacks are left out, and no separator is left
    // first, last or doubled.
    selection.Clear();
    items = BuildContextMenuItems(kMaskTextView, ContextMenuState(selection, false), "",
                                  [](int id) { return id == kZoomIn || id == kZoomOut; });
    std::vector<int> got;
    for (const auto& i : items) got.push_back(i.command);
    EXPECT_EQ(got, (std::vector<int>{kZoomIn, kZoomOut}));
    // The graphic view's entries.
    items = BuildContextMenuItems(kMaskGraphicView, ContextMenuState(selection, false), "", all);
    EXPECT_EQ(items.front().command, kViewAsNodrel);
    EXPECT_EQ(items.back().command, kReposition);
}

// What assistive technology is told has the focus.
TEST_F(ViewTest, SelectionDescriptionNamesTheModuleAndField) {
    Read(kViewProgram);
    selection.SetProgram(program.get());
    EXPECT_EQ(SelectionDescription(selection), "");
    selection.SelectModule(M("filt"), 0);
    EXPECT_EQ(SelectionDescription(selection), "FILT filt");
    selection.SelectField(F("filt", "freq"));
    EXPECT_EQ(SelectionDescription(selection), "FILT filt, field freq");
    selection.SelectAll(program.get());
    EXPECT_EQ(SelectionDescription(selection), std::to_string(selection.Count()) + " modules");
}

}  // namespace
}  // namespace morvelin::testing
