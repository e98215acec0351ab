// SuperModules through the editor window, offscreen: the naming dialog,
// Combine Modules with Undo, the editing window and its commit into the
// parent, Break Apart, Add to Library and a library component inserted
// through Add Operator.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>

#include "core/commands/commands.h"
#include "core/library/library.h"
#include "core/prefs/colours.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "core/supermod/smod_editor.h"
#include "core/supermod/smodule.h"
#include "core/textview/module_selection.h"
#include "gui/app/child_frame.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/dialogs/save_to_library_dialog.h"
#include "gui/dialogs/super_module_dialog.h"
#include "gui/graphic/graphic_view.h"
#include "gui/prefs/qt_prefs.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// The dialogs name their controls by the decimal id, so 1048 is looked up as the object name
// "1048". A wrong id gives null, which the callers use without a check.
QLineEdit* edit(QWidget* d, int id) { return d->findChild<QLineEdit*>(QString::number(id)); }
QCheckBox* tick(QWidget* d, int id) { return d->findChild<QCheckBox*>(QString::number(id)); }

}  // namespace

// The fixture f is shared by all the tests, so each test starts it anew and cleanup() stops it.
// The helpers work on whichever document is active, so after a window change the same name may
// mean another copy of a module.
class SuperModTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    QAction* action(int id) const { return f.frame()->Action(id); }
    // Runs a command as the user would, and fails if it is greyed. The states are brought up to
    // date first, because they follow the selection and the undo history. A failed check returns
    // from this helper only; the calling test goes on. A command that opens a modal dialog returns
    // when the dialog is closed, so whenModal() and scripted answers must be set up before this
    // call.
    void menu(int id) {
        f.frame()->UpdateCommandStates();
        QAction* a = action(id);
        QVERIFY2(a && a->isEnabled(), qPrintable(QString::number(id)));
        a->trigger();
    }
    // The id must be one the frame knows, since the action is not checked for null here.
    bool enabled(int id) {
        f.frame()->UpdateCommandStates();
        return action(id)->isEnabled();
    }
    // The menu text carries the shortcut after a tab, and for Undo also the name of the step, as
    // in "Undo BreakApart\tCtl+Z". The tests use it to see which step would be undone next.
    QString text(int id) {
        f.frame()->UpdateCommandStates();
        return action(id)->text();
    }
    // Gives the top-level modules in program order as one string, with "-" for a module without a
    // name. Modules inside a SuperModule do not appear: combining lp and cho turns "lp cho" into
    // "front".
    QString order() const {
        QStringList out;
        for (const std::string& n : f.order())
            out << (n.empty() ? QStringLiteral("-") : QString::fromStdString(n));
        return out.join(QLatin1Char(' '));
    }
    // The module's name must be drawn in the active view; a negative x means that it was not
    // found. With Ctrl the click adds to the selection instead of replacing it.
    void click(const char* instance, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPoint p = f.namePos(instance);
        QVERIFY2(p.x() >= 0, instance);
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, mods, p);
    }
    // The double click opens the field's line editor in place and Return commits the value. The
    // field must be one the view draws, and the new text replaces the old one entirely.
    void editField(const char* module, const char* field, const QString& value) {
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos(module, field));
        QLineEdit* ed = f.view()->FieldEditor();
        QVERIFY(ed && ed->isVisible());
        ed->setText(value);
        QTest::keyClick(ed, Qt::Key_Return);
    }
    // The demo program, with the library in the test's own folder.
    bool launchDemo() {
        // The order matters: path() refers to the folder that start() sets up for this test
        // function, and the library setting is written before the editor is launched, so that it
        // comes up with that library.
        f.start(QTest::currentTestFunction());
        WriteTextSetting(kLibrarySection, kLibraryKey, f.path("MYLIB.NDX"));
        return f.launch({f.qpath("demo.ndr")});
    }
    // Selects the modules and combines them into a SuperModule of that
    // name through the naming dialog.
    SModule* combine(std::initializer_list<const char*> names, const QString& name) {
        // The first click is a plain one and drops whatever was selected before; the later ones
        // hold Ctrl and extend the selection.
        bool first = true;
        for (const char* n : names) {
            click(n, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
        bool seen;
        // The handler has to be in place before the menu command, which does not come back until
        // the dialog is closed.
        whenModal<SuperModuleDialog>(seen, [name](SuperModuleDialog* d) {
            d->NameEdit()->setText(name);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        menu(cmd::kCombineModules);
        if (!seen) return nullptr;
        // The command leaves the new SuperModule selected, and that is how it is found. Null means
        // that no dialog came up or that the selection holds something else, so the callers check
        // the result.
        Module* m = f.view()->Selection().First();
        return m && m->IsSuperModule() ? static_cast<SModule*>(m) : nullptr;
    }
    // A module of the active program by instance name, inside SuperModules
    // too, and one of its fields.
    Module* any(const char* instance) const {
        // CollectModules() adds the module and those nested in it to the list. A module inside a
        // SuperModule has "~" after its name when seen from the program: cho becomes "cho~" once
        // it is in FRONT, and is plain "cho" again in the editing window.
        std::vector<Module*> all;
        for (const auto& m : f.doc()->Program()->modules()) m->CollectModules(all);
        for (Module* m : all)
            if (InstanceName(*m) == instance) return m;
        return nullptr;
    }
    // Looks the field up afresh on every call, so it stays right after a commit or an undo has
    // replaced modules. It gives null when the module or the field is missing.
    ModuleField* field(const char* instance, const char* name) const {
        Module* m = any(instance);
        return m ? FindFieldByAttribute(name, AttributeCode::NAME, *m) : nullptr;
    }
    QString libraryDir() const { return QString::fromStdString(f.path("MYLIB")); }

private slots:
    // Qt Test calls this after every test and every data row, failed ones too. The library index
    // is global to the process: a FRONT left in it by one test would make that name taken in the
    // next.
    void cleanup() {
        LibraryIndex::Global().Clear();
        f.stop();
    }

    void namingDialogGreysOkWhileTheNameIsTaken() {
        QVERIFY(launchDemo());
        // This SuperModule belongs to no program; the dialog writes the accepted name and
        // substitutions into it, where the end of the test reads them.
        SModule s;
        s.m_Name = kNewSuperModName;
        SuperModuleDialog d(*f.doc()->Program(), s);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Enter the name for the new SuperModule "));
        QCOMPARE(d.NameEdit()->text(), QStringLiteral("new_SUPERMOD"));
        // The whole name is selected, so that the first key typed replaces it.
        QCOMPARE(d.NameEdit()->selectedText(), QStringLiteral("new_SUPERMOD"));
        QCOMPARE(d.NameEdit()->maxLength(), 20);
        bool note = false;
        for (QLabel* l : d.findChildren<QLabel*>())
            note = note || l->text() == QStringLiteral(
                                            "The 'OK' button will be gray if the above "
                                            "name exists in the current file or in "
                                            "the Library.");
        QVERIFY(note);
        // The proposed name is itself not accepted, so the user has to change it before OK can be
        // used.
        QVERIFY(!d.OkButton()->isEnabled());
        // The order of the rows counts: the last one leaves "Front end" in the edit field, and
        // that is the name expected after the dialog is accepted.
        const struct {
            const char* typed;
            bool free;
        } cases[] = {
            {"lowpass", false},  // an operator, in another case
            {"Chorus ", false},  // trailing blanks are cut
            {"", false},        {"FRONT", true}, {"Front end", true},
        };
        for (const auto& c : cases) {
            d.NameEdit()->selectAll();
            QTest::keyClicks(d.NameEdit(), c.typed);
            // Typing an empty string sends no keys, so the empty row has to clear the field
            // itself. Without this it would test the "Chorus " of the row before once more.
            if (!*c.typed) d.NameEdit()->clear();
            QVERIFY2(d.OkButton()->isEnabled() == c.free, c.typed);
        }
        // Typing a replacement ticks its row and enables its key.
        QVERIFY(!tick(&d, 1043)->isEnabled());
        QVERIFY(!edit(&d, 1048)->isEnabled());
        // A substitution row has three controls. For the first row they are 1042 (replacement),
        // 1043 (tick) and 1048 (key, "^1"); for the second they are 1009, 1044 and 1049.
        QTest::keyClicks(edit(&d, 1042), "250");
        QVERIFY(tick(&d, 1043)->isEnabled() && tick(&d, 1043)->isChecked());
        QVERIFY(edit(&d, 1048)->isEnabled());
        QCOMPARE(edit(&d, 1048)->text(), QStringLiteral("^1"));
        // An empty key, even of a row no longer ticked, keeps the dialog
        // open.
        QTest::keyClicks(edit(&d, 1009), "x");
        // The steps must come in this order: the key can be edited only while its row has a
        // replacement. Taking the "x" away afterwards unticks the row and leaves its key empty and
        // disabled, which is the state to be tested.
        edit(&d, 1049)->selectAll();
        QTest::keyClick(edit(&d, 1049), Qt::Key_Backspace);
        QTest::keyClick(edit(&d, 1009), Qt::Key_Backspace);
        QVERIFY(!tick(&d, 1044)->isChecked() && !edit(&d, 1049)->isEnabled());
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        // The click on OK was refused: the dialog is still open and the reason went to the message
        // box, which the fixture records instead of showing.
        QVERIFY(d.isVisible());
        QCOMPARE(f.scripted->last().text, std::string("Key string has zero length"));
        QCOMPARE(f.scripted->last().caption, std::string("Bad substitution string"));
        edit(&d, 1049)->setText(QStringLiteral("^2"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.m_Name, std::string("Front end"));  // as typed
        // Only the first row is ticked at the end, so the mask has just bit 0 set and is 1. The
        // second row, with its key restored but no replacement, adds nothing.
        QCOMPARE(s.m_Subs.replacements[0], std::string("250"));
        QCOMPARE(int(s.m_Subs.bits), 1);
    }

    void combineAndUndoInOneStep() {
        QVERIFY(launchDemo());
        // Nothing has been clicked yet, so there are no modules to combine.
        QVERIFY(!enabled(cmd::kCombineModules));
        SModule* s = combine({"lp", "cho"}, QStringLiteral("FRONT"));
        QVERIFY(s);
        QCOMPARE(s->TypeName(), std::string("FRONT"));
        // The SuperModule takes the place of its modules in the order, and its instance name is
        // the type name in lower case.
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - front dly mix rev demo"));
        // The delay still hears the chorus, now through the SuperModule.
        QCOMPARE(field("dly", "in")->source(), field("cho~", "out"));
        QVERIFY(s->Encloses(field("dly", "in")->source()->owner()));
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo Make SuperMod\tCtl+Z"));
        QVERIFY(enabled(cmd::kBreakApart) && enabled(cmd::kEditSuperModule));
        menu(cmd::kEditUndo);
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - lp cho dly mix rev demo"));
        // Back at the top level the modules have their plain names again, so the lookup is for
        // "cho" and not "cho~".
        QCOMPARE(field("dly", "in")->source(), field("cho", "out"));
        QVERIFY(!f.doc()->IsModified());
        // Cancel in the dialog changes nothing and records nothing.
        click("lp");
        click("cho", Qt::ControlModifier);
        bool seen;
        whenModal<SuperModuleDialog>(seen, [](SuperModuleDialog* d) { d->reject(); });
        menu(cmd::kCombineModules);
        QVERIFY(seen);
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - lp cho dly mix rev demo"));
        // The Combine above has been undone and the cancelled one left no step, so there is
        // nothing to undo.
        QVERIFY(!enabled(cmd::kEditUndo));
    }

    void combinedModulesDrawNoLoopAndTheEditorsCloseHasCancel() {
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        menu(cmd::kViewAsGraphic);
        // The view mode change replaces the active view, so the view must be fetched after the
        // command and not kept from before it.
        auto* graf = qobject_cast<GrafView*>(f.view());
        QVERIFY(graf && f.graphicShown());
        auto* front = static_cast<SModule*>(f.module("front"));
        QVERIFY(front && front->IsSuperModule());
        // The link inside is kept, and drawn only where it is seen.
        QCOMPARE(field("cho~", "in")->source(), field("lp~", "out"));
        // Both modules are drawn as the one box of FRONT, so a wire between them would leave that
        // box and return to it. The link still exists in the program; only the list of wires must
        // leave it out.
        for (const Wire& w : graf->Graphic().Wires())
            QVERIFY2(!(front->Encloses(w.input->owner()) && front->Encloses(w.source->owner())),
                     "a wire from the SuperModule to itself");
        // This keeps the loop above from passing on an empty list: the chorus's output to the
        // outside must still have its wire.
        QVERIFY(std::any_of(graf->Graphic().Wires().begin(), graf->Graphic().Wires().end(),
                            [&](const Wire& w) { return w.source == field("cho~", "out"); }));

        // The editing window's question has Cancel, which keeps it open.
        CMorvelinDoc* parent = f.doc();
        menu(cmd::kEditSuperModule);
        CMorvelinDoc* editor = f.doc();
        QVERIFY(editor != parent);
        // The flag is set by hand so that closing has something to ask about. The answer is queued
        // before the command, because the box takes it as soon as it comes up.
        editor->SetModifiedFlag(true);
        f.scripted->answer(BoxAnswer::Cancel);
        menu(cmd::kFileClose);
        // Lets the event loop finish whatever the close left to it before the documents are
        // counted.
        QApplication::processEvents();
        QCOMPARE(f.scripted->last().caption, std::string("SuperModule Editor"));
        QCOMPARE(f.app->Documents().size(), size_t(2));
        // Closing the program asks the editing window first; Cancel there
        // keeps both.
        f.frame()->MdiArea()->setActiveSubWindow(f.frame()->MdiArea()->subWindowList().front());
        QApplication::processEvents();
        QCOMPARE(f.doc(), parent);
        f.scripted->answer(BoxAnswer::Cancel);
        menu(cmd::kFileClose);
        QApplication::processEvents();
        QCOMPARE(f.app->Documents().size(), size_t(2));
        f.scripted->answer(BoxAnswer::No);
        // subWindowList() gives the windows in the order they were created, so front() above is
        // the program's window and back() is the editing window opened from it. With the answer No
        // it closes, and the program is the one document left.
        f.frame()->MdiArea()->setActiveSubWindow(f.frame()->MdiArea()->subWindowList().back());
        QApplication::processEvents();
        menu(cmd::kFileClose);
        QApplication::processEvents();
        QCOMPARE(f.app->Documents().size(), size_t(1));
    }

    // The editing window greys what is joined to the outside by the flags
    // the window's program carries: the lowpass's input fed from the head
    // and the chorus's rate input fed by the LFO, and the chorus's output
    // that the delay and the mixer use; what stays inside is drawn as
    // everywhere else.
    void editWindowGreysWhatIsJoinedOutside() {
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        menu(cmd::kEditSuperModule);
        CMorvelinDoc* editor = f.doc();
        QCOMPARE(editor->NestingLevel(), 1);
        const uint32_t grey = ViewInkColour(ViewInk::OutsideField);
        struct Case {
            const char* module;
            const char* field;
            bool outside;
        };
        // Three of the eight fields are joined to the outside. The chorus's "in" is not one of
        // them, since the lowpass beside it feeds it. The names have no "~" because the editing
        // window's program holds these modules at its top level.
        const Case cases[] = {{"lp", "in", true},      {"lp", "freq", false},
                              {"lp", "out", false},    {"cho", "in", false},
                              {"cho", "rate", true},   {"cho", "voices", false},
                              {"cho", "depth", false}, {"cho", "out", true}};
        for (const Case& c : cases)
            QVERIFY2(bool(field(c.module, c.field)->m_Flags & kFieldOutsideConnected) == c.outside,
                     c.field);

        // The text: the fields it draws (outputs only on request).
        f.view()->Selection().m_ShowOutputs = true;
        // The lines are built by the layout, so the outputs appear in them only after it is made
        // again with the new setting.
        f.view()->RefreshLayout();
        int seen = 0;
        for (const TextLine& l : f.textView()->Layout().Lines())
            for (const TextItem& i : l.items)
                for (const Case& c : cases)
                    if (i.field.get() == field(c.module, c.field)) {
                        // The fields met are counted, because a field that is not drawn would skip
                        // the colour check without a failure. All eight have to turn up.
                        ++seen;
                        QVERIFY2((i.colour == grey) == c.outside,
                                 qPrintable(QStringLiteral("%1 %2").arg(c.module, c.field)));
                    }
        QCOMPARE(seen, int(std::size(cases)));
        // The inputs fed from outside show their sources there, not the
        // window's own null source that feeds them inside.
        for (const TextLine& l : f.textView()->Layout().Lines())
            for (const TextItem& i : l.items) {
                if (i.field.get() == field("lp", "in")) QCOMPARE(i.text, std::string("adc-in1"));
                if (i.field.get() == field("cho", "rate"))
                    QCOMPARE(i.text, std::string("lfo1-out"));
            }

        // The graphic: the inside of each connector.
        menu(cmd::kViewAsGraphic);
        auto* graf = qobject_cast<GrafView*>(f.view());
        QVERIFY(graf && f.graphicShown() && f.doc() == editor);
        // (The first paint fits the zoom, which moves everything.)
        graf->viewport()->grab();
        graf->Graphic();
        // The picture is taken after the first paint has settled the zoom, so that the connector
        // rectangles and the pixels belong to the same layout.
        const QImage shot = graf->viewport()->grab().toImage();
        const QColor white = ToQColor(ViewInkColour(ViewInk::BoxFill));
        for (const Case& c : cases) {
            const Rect16& r = field(c.module, c.field)->m_ConnRect;
            if (r.width() == 0) continue;  // no connector (a value)
            // The rectangle is in logical units and has to be converted before a pixel is read.
            // The centre is used because the outline has a colour of its own.
            const QPoint at =
                graf->LogicalToDevice(LRect{r.left, r.top, r.right, r.bottom}).center();
            const QColor inside = shot.pixelColor(at);
            QVERIFY2(inside == (c.outside ? ToQColor(grey) : white),
                     qPrintable(QStringLiteral("%1 %2: %3").arg(c.module, c.field, inside.name())));
        }
    }

    void editWindowCommitsIntoTheParentWithOneUndo_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void editWindowCommitsIntoTheParentWithOneUndo() {
        QFETCH(bool, save);
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        CMorvelinDoc* parent = f.doc();
        // Counted after the Combine, so that a difference later on comes from the editing window
        // alone.
        const size_t steps = parent->UndoHistory()->StepCount();
        menu(cmd::kEditSuperModule);
        QCOMPARE(f.scripted->last().caption, std::string("Text editing a SuperModule"));
        QCOMPARE(f.scripted->last().text,
                 std::string("(Information)\nGrayed connections are normally hidden"));
        CMorvelinDoc* editor = f.doc();
        QVERIFY(editor != parent);
        QCOMPARE(editor->GetTitle(), std::string("Editing SuperModule FRONT"));
        QCOMPARE(editor->NestingLevel(), 1);
        QVERIFY(parent->Views().front()->Selection().Count() == 0);
        editField("cho", "voices", QStringLiteral("5"));
        QCOMPARE(field("cho", "voices")->value(), std::string("5"));
        QVERIFY(editor->IsModified());
        // It has no file of its own: Save and Save As are off, and asking
        // for them writes nothing.
        QVERIFY(!enabled(cmd::kFileSave) && !enabled(cmd::kFileSaveAs));
        // A file name is queued so that a Save As that wrongly went ahead would leave a file to be
        // found. It is cleared again below, so that no later question picks it up.
        f.scripted->saveAnswers.push_back(f.path("inside.ndx"));
        // RouteCommand() goes past the greyed menu item, so the command's own handler has to
        // refuse. It still reports the command as handled.
        QVERIFY(f.frame()->RouteCommand(cmd::kFileSave));
        QVERIFY(f.frame()->RouteCommand(cmd::kFileSaveAs));
        QVERIFY(!QFileInfo::exists(QStringLiteral(" SUPERMOD")));
        QVERIFY(!QFileInfo::exists(f.qpath("inside.ndx")));
        QVERIFY(editor->IsModified());
        f.scripted->saveAnswers.clear();
        // Closing the window asks; the answer decides.
        f.scripted->answer(save ? BoxAnswer::Yes : BoxAnswer::No);
        menu(cmd::kFileClose);
        QApplication::processEvents();
        QCOMPARE(f.scripted->last().text, std::string("Save changes to \"FRONT\" ?"));
        QCOMPARE(f.scripted->last().caption, std::string("SuperModule Editor"));
        QCOMPARE(f.doc(), parent);
        QCOMPARE(f.app->Documents().size(), size_t(1));
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - front dly mix rev demo"));
        // The demo program has 3 voices and the edit made it 5. Yes brings the 5 into the parent;
        // No leaves the 3.
        QCOMPARE(field("cho~", "voices")->value(), std::string(save ? "5" : "3"));
        // The outside connections hold either way: lp from the head, the
        // delay from the chorus inside the (new) SuperModule.
        QCOMPARE(field("lp~", "in")->source(), field("adc", "in1"));
        QCOMPARE(field("dly", "in")->source(), field("cho~", "out"));
        QCOMPARE(field("mix", "in1")->source(), field("cho~", "out"));
        // A commit puts a new SuperModule into the parent, so it is looked up again by name; a
        // pointer taken before the close may no longer be the one in the program.
        auto* front = static_cast<SModule*>(f.module("front"));
        QVERIFY(front && front->IsSuperModule() && front->Encloses(any("cho~")));
        if (!save) {
            QCOMPARE(parent->UndoHistory()->StepCount(), steps);
            return;
        }
        // The commit is one entry of the parent's history.
        QCOMPARE(parent->UndoHistory()->StepCount(), steps + 1);
        QVERIFY(parent->IsModified());
        // One Undo takes back the edit but not the Combine, which is a step of its own: the voices
        // are 3 again and front is still there.
        menu(cmd::kEditUndo);
        QCOMPARE(field("cho~", "voices")->value(), std::string("3"));
        QCOMPARE(field("dly", "in")->source(), field("cho~", "out"));
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - front dly mix rev demo"));
    }

    // The SuperModule of an editing window may go from the program while
    // the window is open (Undo of the Combine, Delete, Break Apart in the
    // program's window): closing the window then changes nothing.
    void editingWindowOutlivesItsSuperModule_data() {
        // Each command takes front out of the program in its own way. The second column is the
        // order once everything is redone: in the Undo row that brings the Combine back, so front
        // is in it, while the Delete row ends without front, lp and cho.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("redone");  // after every step is redone
        QTest::newRow("Undo") << int(cmd::kEditUndo)
                              << QStringLiteral("adc - rate depth lfo1 - front dly mix rev demo");
        QTest::newRow("Delete") << int(cmd::kDeleteModule)
                                << QStringLiteral("adc - rate depth lfo1 - dly mix rev demo");
        QTest::newRow("Break Apart")
            << int(cmd::kBreakApart)
            << QStringLiteral("adc - rate depth lfo1 - lp cho dly mix rev demo");
    }
    void editingWindowOutlivesItsSuperModule() {
        QFETCH(int, command);
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        CMorvelinDoc* parent = f.doc();
        menu(cmd::kEditSuperModule);
        CMorvelinDoc* editor = f.doc();
        QVERIFY(editor != parent);
        // With this change the editing window is modified, so closing it with Yes would commit 5
        // voices if there were still a SuperModule to take them.
        editField("cho", "voices", QStringLiteral("5"));
        f.frame()->MdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(parent->Views().front()->parentWidget()));
        QCOMPARE(f.doc(), parent);
        click("front");
        // An answer is ready in case the command asks first; the test does not check whether it
        // does.
        f.scripted->answer(BoxAnswer::Yes);
        menu(command);
        QVERIFY2(!order().contains(QStringLiteral("front")), qPrintable(order()));
        // Taken after the command and compared after the close, to show that even the answer Yes
        // puts nothing back into the program.
        const QString before = order();
        f.frame()->MdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(editor->Views().front()->parentWidget()));
        QCOMPARE(f.doc(), editor);
        f.scripted->answer(BoxAnswer::Yes);
        menu(cmd::kFileClose);
        QApplication::processEvents();
        QCOMPARE(f.doc(), parent);
        QCOMPARE(order(), before);
        // The editing window has closed although its SuperModule was gone, and only the program is
        // left.
        QCOMPARE(f.app->Documents().size(), size_t(1));
        // The program's history still undoes and redoes every step, and
        // the SuperModule comes back as it was combined.
        while (enabled(cmd::kEditUndo)) menu(cmd::kEditUndo);
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - lp cho dly mix rev demo"));
        while (enabled(cmd::kEditRedo)) menu(cmd::kEditRedo);
        QFETCH(QString, redone);
        QCOMPARE(order(), redone);
        // Only the Undo row gets here. The voices are 3 and not 5, because the edit never reached
        // the program.
        if (redone.contains(QStringLiteral("front")))
            QCOMPARE(field("cho~", "voices")->value(), std::string("3"));
    }

    // The editing window takes over the view mode of the program's window, and its opening message
    // differs from the one in the text view.
    void theGraphicViewEditsInAGraphicWindow() {
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        menu(cmd::kViewAsGraphic);
        QCOMPARE(f.doc()->Program()->GetViewMode(), ViewMode::kGraphic);
        menu(cmd::kEditSuperModule);
        QCOMPARE(f.scripted->last().caption, std::string("Graphically editing a SuperModule"));
        QCOMPARE(f.scripted->last().text,
                 std::string("(Information)\nDotted connections are normally hidden\n"
                             "Solid connections have external connects"));
        QCOMPARE(f.doc()->NestingLevel(), 1);
        QCOMPARE(f.doc()->Program()->GetViewMode(), ViewMode::kGraphic);
    }

    void closingTheProgramClosesItsEditingWindowFirst() {
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        CMorvelinDoc* parent = f.doc();
        menu(cmd::kEditSuperModule);
        editField("cho", "voices", QStringLiteral("5"));
        // Back to the program's window and close it: the editing window
        // asks first (Yes: commit), then the program (No: not saved).
        f.frame()->MdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(parent->Views().front()->parentWidget()));
        QCOMPARE(f.doc(), parent);
        // Opening the editing window has already recorded a message box, so the record is emptied
        // to leave only the two questions of the close. The answers are used in the order they are
        // queued: Yes for the editing window, then No for the program.
        f.scripted->clear();
        f.scripted->answer(BoxAnswer::Yes);
        f.scripted->answer(BoxAnswer::No);
        menu(cmd::kFileClose);
        QApplication::processEvents();
        QCOMPARE(f.scripted->boxes.size(), size_t(2));
        QCOMPARE(f.scripted->boxes[0].caption, std::string("SuperModule Editor"));
        QCOMPARE(f.scripted->boxes[1].text, "Save Changes to " + f.path("demo.ndr") + "?");
        QVERIFY(f.app->Documents().empty());
        // Not saved: the file is as it was.
        QCOMPARE(ReadFile(f.path("demo.ndr")), std::string(kDemoProgram));
    }

    void breakApartRestoresTheModules() {
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        menu(cmd::kBreakApart);
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - lp cho dly mix rev demo"));
        // The modules set free are left selected. As neither is a SuperModule, Break Apart is
        // greyed again below.
        QCOMPARE(f.view()->Selection().Count(), 2);
        QCOMPARE(field("dly", "in")->source(), field("cho", "out"));
        QCOMPARE(field("lp", "in")->source(), field("adc", "in1"));
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo BreakApart\tCtl+Z"));
        QVERIFY(!enabled(cmd::kBreakApart));
        menu(cmd::kEditUndo);
        QCOMPARE(order(), QStringLiteral("adc - rate depth lfo1 - front dly mix rev demo"));
    }

    void addToLibraryThenInsertFromAddOperator() {
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        // Only the connectors to the outside stay visible.
        menu(cmd::kHideInternals);
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo Hide All Fields\tCtl+Z"));
        // The lowpass's input comes from the head and the chorus's output goes to the delay, so
        // both stay. The frequency is a plain value and the chorus's input is fed from inside, so
        // both are hidden.
        QVERIFY(!field("lp~", "in")->IsHidden() && !field("cho~", "out")->IsHidden());
        QVERIFY(field("lp~", "freq")->IsHidden() && field("cho~", "in")->IsHidden());
        bool seen;
        whenModal<SaveToLibraryDialog>(seen, [](SaveToLibraryDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Save to Library"));
            QCOMPARE(d->GroupList()->item(0)->text(), QStringLiteral("library"));
            clickButton(d, QStringLiteral("OK"));
        });
        menu(cmd::kAddToLibrary);
        QVERIFY(seen);
        // The group "library" stands for the library folder itself, so the file goes straight into
        // it; a group of another name gets a folder below. The file name is the component's name
        // with two digits after it.
        QVERIFY(QFileInfo::exists(libraryDir() + QStringLiteral("/FRONT00.ndx")));
        // The component was stored as FRONT and is found as "front", so the lookup does not depend
        // on case.
        const LibRecord* rec = LibraryIndex::Global().FindComponent("front");
        QVERIFY(rec);
        // The name is now taken by the library too.
        SModule other;
        QVERIFY(!IsNameFree("Front", *f.doc()->Program(), &other, LibraryIndex::Global()));

        // Into a new program, through Add Operator's library group.
        menu(cmd::kFileNew);
        QCOMPARE(f.doc()->Program()->Count(), size_t(2));
        // The new module goes in after the selected one. With the head at index 0 selected, it is
        // expected at index 1 below.
        f.view()->Selection().SelectModule(f.doc()->Program()->m_Head, 0);
        whenModal<OpDialog>(seen, [](OpDialog* d) {
            const auto g = d->GroupList()->findItems(QStringLiteral("library"), Qt::MatchExactly);
            QVERIFY(!g.isEmpty());
            d->GroupList()->setCurrentItem(g.front());
            QCOMPARE(d->OperatorList()->count(), 1);
            QCOMPARE(d->OperatorList()->item(0)->text(), QStringLiteral("FRONT"));
            d->OperatorList()->setCurrentRow(0);
            clickButton(d, QStringLiteral("OK"));
        });
        menu(cmd::kAddModule);
        QVERIFY(seen);
        Module* m = f.view()->Selection().First();
        QVERIFY(m && m->IsSuperModule());
        QCOMPARE(m->TypeName(), std::string("FRONT"));
        QCOMPARE(InstanceName(*m), std::string("front"));
        QCOMPARE(f.doc()->Program()->IndexOf(m), 1);
        QCOMPARE(text(cmd::kEditUndo), QStringLiteral("Undo Add Module\tCtl+Z"));
        // It shows as it was stored: its connectors, the input fed by the
        // program's silent source until the user connects it.
        ModuleField* in = field("lp~", "in");
        QVERIFY(in && !in->IsHidden());
        QCOMPARE(in->source(), f.doc()->Program()->m_NullField);
        QVERIFY(!field("cho~", "out")->IsHidden());
        QVERIFY(field("cho~", "in")->IsHidden());
        QVERIFY(field("lp~", "freq")->IsHidden());
        // The position is asked for under the outer name, since the SuperModule draws the inner
        // field as its own; a position that is not negative means that it is on the screen.
        QVERIFY(f.fieldPos("front", "in").x() >= 0);
        // Add Operator opens on the library group and component chosen last.
        whenModal<OpDialog>(seen, [](OpDialog* d) {
            QCOMPARE(d->GroupList()->currentItem()->text(), QStringLiteral("library"));
            QCOMPARE(d->OperatorList()->currentItem()->text(), QStringLiteral("FRONT"));
            d->reject();
        });
        menu(cmd::kAddModule);
        QVERIFY(seen);
    }

    // A group name becomes a folder name in the library, so separators and a leading dot are
    // refused, and so is an empty name. Blanks around a name are cut and do no harm.
    void saveToLibraryTakesATypedNewGroup_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("new group") << QStringLiteral("Reverbs") << true;
        QTest::newRow("blanks around") << QStringLiteral("  reverbs ") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        QTest::newRow("hidden") << QStringLiteral(".rev") << false;
    }
    void saveToLibraryTakesATypedNewGroup() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        // No program is opened here: the dialog gets its groups from the list passed to it.
        f.start(QTest::currentTestFunction());
        SaveToLibraryDialog d({"delays", "filters"});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // It opens on the first group, which a click in the list changes.
        QCOMPARE(d.GroupEdit()->text(), QStringLiteral("delays"));
        QVERIFY(d.OkButton()->isEnabled());
        d.GroupList()->setCurrentRow(1);
        QCOMPARE(d.Group(), std::string("filters"));
        d.GroupEdit()->clear();
        QTest::keyClicks(d.GroupEdit(), typed);
        QCOMPARE(d.OkButton()->isEnabled(), ok);
        // The list marks no other group than the one typed.
        if (!typed.isEmpty()) QVERIFY(d.GroupList()->selectedItems().isEmpty());
        // The hint explains a name that is refused, such as "a/b". An empty field only greys OK
        // and gives no hint.
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("groupHint"))->text().isEmpty(),
                 ok || typed.isEmpty());
        // Return accepts the dialog only while OK is enabled. Otherwise the result keeps its
        // starting value, which is the same as Rejected.
        QTest::keyClick(d.GroupEdit(), Qt::Key_Return);
        QCOMPARE(d.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The blanks are cut but the case is kept: "  reverbs " gives "reverbs", and "Reverbs"
        // stays as it is.
        if (ok) QCOMPARE(d.Group(), typed.trimmed().toStdString());
    }

    // A typed name is matched to the list without regard to case, so "Filters" marks "filters" in
    // row 1, but the typed text is not rewritten. One more letter makes it "Filtersx", which
    // matches nothing, and the mark goes.
    void saveToLibraryMarksTheGroupTyped() {
        f.start(QTest::currentTestFunction());
        SaveToLibraryDialog d({"delays", "filters"});
        d.GroupEdit()->clear();
        QTest::keyClicks(d.GroupEdit(), "Filters");
        QCOMPARE(d.GroupList()->currentRow(), 1);
        QCOMPARE(d.GroupEdit()->text(), QStringLiteral("Filters"));
        QTest::keyClick(d.GroupEdit(), Qt::Key_X);
        QVERIFY(d.GroupList()->selectedItems().isEmpty());
    }

    void addToLibraryMakesTheTypedGroupsFolder() {
        QVERIFY(launchDemo());
        QVERIFY(combine({"lp", "cho"}, QStringLiteral("FRONT")));
        bool seen;
        whenModal<SaveToLibraryDialog>(seen, [](SaveToLibraryDialog* d) {
            d->GroupEdit()->setText(QStringLiteral("Reverbs"));
            clickButton(d, QStringLiteral("OK"));
        });
        menu(cmd::kAddToLibrary);
        QVERIFY(seen);
        // The folder is made with the name as typed, while the index lists the group in lower
        // case, so the two checks differ in spelling on purpose.
        QVERIFY(QFileInfo::exists(libraryDir() + QStringLiteral("/Reverbs/FRONT00.ndx")));
        const std::vector<std::string> groups = LibraryIndex::Global().Groups();
        QVERIFY(std::find(groups.begin(), groups.end(), "reverbs") != groups.end());
    }
};

// Makes the application object and runs the private slots as tests. The class is declared in a
// source file, so the moc output has to be included after it.
QTEST_MAIN(SuperModTest)
#include "supermod_test.moc"
