// The Nodrel text view driven through its real widget: lines, mouse
// selection (Ctrl+double-click too), in-place editing of values and
// comments, dragging modules (also onto another module's field), a
// refused paste, the context menu, the keyboard and zoom.
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "core/commands/commands.h"
#include "core/nodrel/nodrel_writer.h"
#include "gui/textview/bubble_window.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

// Each test launches demo.ndr and acts on the real view with mouse and key events, then checks the
// selection, the program's fields, the undo history and the boxes shown. Positions come from the
// fixture by module and field name, so the tests don't depend on fonts. The modules start in the
// order adc, a comment, rate, depth, lfo1, a comment, lp, cho, dly, mix, rev, demo.
class TextViewTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // Clicks go to the viewport, as that is the widget of a scroll area that receives the mouse;
    // the positions are in its coordinates.
    void press(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, mods, p);
    }
    // The argument buttons holds what is still pressed once the event has happened: the left
    // button for a press or a move, none for a release. sendEvent delivers at once and does not
    // take ownership, so the event can live on the stack.
    void sendMouse(QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers mods) {
        QWidget* vp = f.view()->viewport();
        QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(vp, &e);
    }
    // Press, move and release; the press selects as a click does, so a
    // Shift press keeps a range selected for dragging.
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The move is sent in two steps, by way of the midpoint, so the view sees the pointer
        // travel with the button held before it reaches the target.
        sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        sendMouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, mods);
        sendMouse(QEvent::MouseMove, to, Qt::LeftButton, mods);
        sendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
    }
    // Names come in the order in which the selection lists its modules, and the tests compare that
    // order too.
    std::vector<std::string> selected() const {
        std::vector<std::string> out;
        for (Module* m : f.view()->Selection().Modules()) out.push_back(InstanceName(*m));
        return out;
    }
    // Double-clicks a field, types into the editor and presses Enter.
    void editField(const char* module, const char* field, const QString& text) {
        // The new text replaces the old one as a whole and Return hands it in. If the value is
        // refused the editor stays open, so a caller that goes on must close it with Escape.
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos(module, field));
        QLineEdit* ed = f.view()->FieldEditor();
        QVERIFY(ed && ed->isVisible());
        ed->setText(text);
        QTest::keyClick(ed, Qt::Key_Return);
    }

    // A mouse event with its own time stamp, as a double-click's parts
    // come.
    void send(QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods, quint64 time = 0) {
        QWidget* vp = f.view()->viewport();
        QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, mods);
        // A time of 0 means that the caller does not care, and the event keeps the stamp it was
        // made with.
        if (time) e.setTimestamp(time);
        QApplication::sendEvent(vp, &e);
    }
    // The device position of a comment line's text.
    QPoint commentPos(const std::string& text) const {
        // Positions are taken from the layout, so it is brought up to date first. The first field
        // whose text matches exactly wins, including the leading semicolon; (-1, -1) says that
        // there is none, and the caller checks for it.
        f.view()->RefreshLayout();
        for (const TextLine& l : f.textView()->Layout().Lines())
            for (const TextItem& i : l.items)
                if (i.kind == TextItemKind::Field && i.text == text)
                    return f.view()->LogicalToDevice(i.rect).center();
        return QPoint(-1, -1);
    }

private slots:
    void init() {
        f.start(QTest::currentTestFunction());
        // A failed check in init makes QtTest skip the test function, so the tests can use the
        // view without checking it again.
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY(f.view());
    }
    void cleanup() { f.stop(); }

    void opensTheProgramAsLines() {
        f.view()->RefreshLayout();
        const auto& lines = f.textView()->Layout().Lines();
        // Comments take a line of their own and count here: the two of them and ten named modules
        // make 12. LOWPASS is therefore at index 6, after adc, a comment, rate, depth, lfo1 and a
        // comment.
        QCOMPARE(lines.size(), size_t(12));
        QCOMPARE(QString::fromStdString(lines[0].items[0].text), QStringLiteral("HEADM"));
        QCOMPARE(QString::fromStdString(lines[6].items[0].text), QStringLiteral("LOWPASS"));
        QCOMPARE(f.doc()->GetTitle(), std::string("DEMO.NDR"));
        QCOMPARE(f.frame()->windowTitle(),
                 QStringLiteral("Morvelin Windows Application - [DEMO.NDR]"));
        QVERIFY(f.scripted->boxes.empty());
        // Connections were resolved: the chorus takes the lowpass output.
        QVERIFY(f.field("cho", "in")->source() != nullptr);
    }

    void mouseSelections() {
        press(f.namePos("dly"));
        QCOMPARE(selected(), (std::vector<std::string>{"dly"}));
        // Shift+click above: the range upward, in program order.
        press(f.namePos("lp"), Qt::ShiftModifier);
        QCOMPARE(selected(), (std::vector<std::string>{"lp", "cho", "dly"}));
        // Ctrl+click removes one and adds another.
        press(f.namePos("cho"), Qt::ControlModifier);
        press(f.namePos("rev"), Qt::ControlModifier);
        // From lp, cho, dly the first Ctrl+click takes out cho and the second adds rev.
        QCOMPARE(selected(), (std::vector<std::string>{"lp", "dly", "rev"}));
        // A field selects its module alone.
        press(f.fieldPos("mix", "gain2"));
        QCOMPARE(selected(), (std::vector<std::string>{"mix"}));
        QCOMPARE(f.view()->Selection().SelectedField(), f.field("mix", "gain2"));
        // Empty space clears the selection.
        press(QPoint(f.view()->viewport()->width() - 5, f.view()->viewport()->height() - 5));
        // The click lands 5 pixels inside the bottom right corner, which must stay clear of the
        // text for this check to hold.
        QCOMPARE(f.view()->Selection().Count(), 0);
        QVERIFY(f.scripted->boxes.empty());
    }

    void inPlaceEditing() {
        UndoGroup* history = f.doc()->UndoHistory();
        editField("dly", "maxtime", QStringLiteral("2000"));
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("2000"));
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(f.doc()->GetTitle(), std::string("DEMO.NDR*"));
        // The step counts in this test build on each other: 1 after this edit, still 1 after the
        // refused and the cancelled ones, 2 after the edit committed by a click.
        QCOMPARE(history->StepCount(), size_t(1));
        QVERIFY(f.scripted->boxes.empty());

        // A bad number: the typed text in a box captioned "Bad numeric value".
        editField("cho", "voices", QStringLiteral("abc"));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Bad numeric value"));
        QCOMPARE(f.scripted->last().text, std::string("abc"));
        QCOMPARE(f.field("cho", "voices")->value(), std::string("3"));
        // The editor stays open with the refused text, to be fixed or
        // cancelled.
        QVERIFY(f.view()->FieldEditor()->isVisible());
        QCOMPARE(f.view()->FieldEditor()->text(), QStringLiteral("abc"));
        // Needed before the next edit, because a click elsewhere in the view would try to commit
        // the refused text again.
        QTest::keyClick(f.view()->FieldEditor(), Qt::Key_Escape);
        QVERIFY(!f.view()->FieldEditor()->isVisible());

        // Out of range (the limit is another field's value): the range
        // check's own box, nothing applied.
        f.scripted->clear();
        // The boxes were cleared above, so the single box counted next belongs to this edit and
        // not to the bad number before it.
        editField("rate", "value", QStringLiteral("7"));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Data Entry Error"));
        QCOMPARE(f.scripted->last().text, std::string("Maximum value is: 5"));
        QCOMPARE(f.field("rate", "value")->value(), std::string("0.8"));
        QTest::keyClick(f.view()->FieldEditor(), Qt::Key_Escape);

        // Escape cancels.
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos("rev", "diffusion"));
        QVERIFY(f.view()->FieldEditor()->isVisible());
        f.view()->FieldEditor()->setText(QStringLiteral("0.9"));
        QTest::keyClick(f.view()->FieldEditor(), Qt::Key_Escape);
        QVERIFY(!f.view()->FieldEditor()->isVisible());
        QCOMPARE(f.field("rev", "diffusion")->value(), std::string("0.5"));
        // Neither the two refused values nor the cancelled one left a step in the history.
        QCOMPARE(history->StepCount(), size_t(1));

        // A click elsewhere in the view commits an open edit.
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos("rev", "diffusion"));
        f.view()->FieldEditor()->setText(QStringLiteral("0.75"));
        // The click does two things: it commits 0.75 and then goes on to the view as an ordinary
        // press.
        press(f.namePos("mix"));
        QCOMPARE(f.field("rev", "diffusion")->value(), std::string("0.75"));
        QCOMPARE(history->StepCount(), size_t(2));

        // A control input holding a constant is an input connection: a
        // double-click opens the input connection dialog, not the editor.
        bool dialogSeen = false;
        // Queued before the double-click because the dialog runs its own event loop inside
        // mouseDClick. The timer fires in that loop and rejects the dialog; without it the call
        // would not return. If no dialog opens, dialogSeen stays false and the check fails.
        QTimer::singleShot(0, [&] {
            if (auto* dlg = f.view()->findChild<QDialog*>(QStringLiteral("InputDlg"))) {
                dialogSeen = dlg->isVisible();
                dlg->reject();
            }
        });
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           f.fieldPos("dly", "time"));
        QVERIFY(dialogSeen);
        QVERIFY(!f.view()->FieldEditor()->isVisible());
        // Rejecting the dialog adds no step.
        QCOMPARE(history->StepCount(), size_t(2));
    }

    void editingTheNameChecksForDuplicates() {
        // The name dly belongs to the delay, so the change is refused with a box, cho keeps its
        // name and the document stays unmodified.
        editField("cho", "opstart_name", QStringLiteral("dly"));
        QCOMPARE(f.scripted->last().caption, std::string("This name is already in use"));
        QCOMPARE(InstanceName(*f.module("cho")), std::string("cho"));
        QVERIFY(!f.doc()->IsModified());
    }

    void dragModulesOntoAnother() {
        // A click on rate and a Shift press on depth select the two neighbours, and the drag then
        // carries both. They leave their places before lfo1 and land right after dly, still in
        // their own order: dly, rate, depth, mix.
        press(f.namePos("rate"));
        drag(f.namePos("depth"), f.namePos("dly"), Qt::ShiftModifier);
        QCOMPARE(f.order(), (std::vector<std::string>{"adc", "", "lfo1", "", "lp", "cho", "dly",
                                                      "rate", "depth", "mix", "rev", "demo"}));
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.scripted->boxes.empty());
        // Both selected, dropped onto one of them.
        drag(f.namePos("depth"), f.namePos("rate"), Qt::ShiftModifier);
        // The count is 1 as the drag before it showed no box; it stays 1 for the drag of a single
        // module further down, which proves that one silent.
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().text, std::string("Cannot move module to itself"));
        QCOMPARE(f.scripted->last().caption, std::string());
        // One module onto itself: nothing, no box.
        press(f.namePos("mix"));
        drag(f.namePos("mix"), f.namePos("mix"));
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        // Even a drag that moves nothing has to put the pointer's shape back.
        QCOMPARE(f.view()->viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void contextMenuLeavesOutMissingCommands() {
        press(f.namePos("cho"));
        // The caller owns the menu. It is destroyed at the end of the test, before cleanup stops
        // the application with the view that was passed in.
        std::unique_ptr<QMenu> menu(f.view()->BuildContextMenu(f.view()));
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Paste is left out while the clipboard holds nothing to paste.
        QCOMPARE(texts, (QStringList{"View as Graphic", "-", "Zoom In", "Zoom Out", "Zoom to fit",
                                     "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "-",
                                     "&Add Module\tCtrl+A", "Module Info"}));
        // Triggering the action runs the command without popping up the menu, which would wait for
        // the user. One Zoom In takes the ratio from 1 to 1.5.
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Zoom In")) a->trigger();
        QCOMPARE(f.view()->Geometry().Ratio(), 1.5f);
    }

    void keyboardMovesTheSelectionAndEnterEdits() {
        press(f.namePos("lp"));
        QTest::keyClick(f.view(), Qt::Key_Down);
        QCOMPARE(selected(), (std::vector<std::string>{"cho"}));
        // Right steps through the fields of the selected module one at a time, so the number of
        // keys depends on the order of the chorus's fields.
        QTest::keyClick(f.view(), Qt::Key_Right);  // the instance name field
        QTest::keyClick(f.view(), Qt::Key_Right);  // in
        QTest::keyClick(f.view(), Qt::Key_Right);  // voices
        QCOMPARE(f.view()->Selection().SelectedField(), f.field("cho", "voices"));
        QTest::keyClick(f.view(), Qt::Key_Return);
        QLineEdit* ed = f.view()->FieldEditor();
        QVERIFY(ed && ed->isVisible());
        QCOMPARE(ed->text(), QStringLiteral("3"));
        // The whole value is selected on opening, so typing replaces it.
        QCOMPARE(ed->selectedText(), QStringLiteral("3"));
        ed->setText(QStringLiteral("4"));
        // Key_Enter is the key of the number pad; it must commit just as Key_Return does elsewhere
        // in these tests.
        QTest::keyClick(ed, Qt::Key_Enter);
        QCOMPARE(f.field("cho", "voices")->value(), std::string("4"));
        QVERIFY(!ed->isVisible());
        // Focus has to come back to the view, or the arrow keys would no longer reach it after an
        // edit.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.view()));
    }

    void hoverBubbleAndStatusText() {
        CMorvelinView* v = f.textView();
        // repaint() paints at once and not on the next turn of the event loop, so the timer can be
        // checked straight after it.
        v->repaint();
        QVERIFY(v->BubbleTimerActive());
        const QPoint at = f.fieldPos("dly", "maxtime");
        // The bubble follows the real pointer and not mouse events sent to the widget, so the
        // pointer itself is moved, in screen coordinates.
        QCursor::setPos(v->viewport()->mapToGlobal(at));
        QApplication::processEvents();  // the pointer enters the window
        v->BubbleTick();                // moved since the last tick: stays hidden
        QVERIFY(!v->Bubble()->isVisible());
        // The bubble shows only at a tick that finds the pointer resting since the one before.
        // Calling the ticks by hand spares the test from waiting for the timer.
        v->BubbleTick();
        QVERIFY(v->Bubble()->isVisible());
        QCOMPARE(v->Bubble()->Text(), QStringLiteral("maxtime"));
        QCOMPARE(f.scripted->statusTexts.back(), std::string("DELAY: dly:maxtime = 1000"));
        // The bubble starts 8 pixels right of the field's middle.
        QVERIFY(v->Bubble()->geometry().left() > at.x());
        // Moving 15 pixels or more between ticks hides it again.
        QCursor::setPos(v->viewport()->mapToGlobal(at + QPoint(9, 6)));
        // The pointer went 9 pixels across and 6 down, together 15, which is exactly the least
        // that hides the bubble.
        v->BubbleTick();
        QVERIFY(!v->Bubble()->isVisible());
        // A module name: no bubble, its type and name in the status bar.
        QCursor::setPos(v->viewport()->mapToGlobal(f.namePos("lfo1")));
        // Two ticks again: the first notices the move, the second finds the pointer at rest and
        // handles the module below it.
        v->BubbleTick();
        v->BubbleTick();
        QVERIFY(!v->Bubble()->isVisible());
        QCOMPARE(f.scripted->statusTexts.back(), std::string("LFO: lfo1"));
    }

    void bubbleSwitchedOff() {
        // init has already launched the application with the usual settings, so it is stopped and
        // started anew with the bubble turned off. cleanup then stops this second one.
        f.stop();
        f.start("bubbleoff", "[Quentara]\nbubble=0\n");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.view()->repaint();
        QVERIFY(!f.view()->BubbleTimerActive());
    }

    void zoomAndScrollBars() {
        CMorvelinView* v = f.textView();
        f.frame()->showNormal();
        // A small window makes sure that the enlarged text no longer fits, as the vertical scroll
        // bar is needed below.
        v->window()->resize(500, 300);
        QApplication::processEvents();
        v->repaint();
        const float before = v->Geometry().Ratio();
        for (int i = 0; i < 4; ++i) f.frame()->RouteCommand(cmd::kZoomIn);
        // Four steps of 1.5 enlarge by about 5.06. QCOMPARE compares floats with a small
        // tolerance, so rounding in the repeated products does no harm here or after zooming out
        // again.
        QCOMPARE(v->Geometry().Ratio(), before * 1.5f * 1.5f * 1.5f * 1.5f);
        v->repaint();
        v->repaint();
        QVERIFY(v->verticalScrollBar()->isVisible());
        QVERIFY(v->verticalScrollBar()->maximum() > 0);
        v->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // One page step from the top must scroll by exactly one page of the view's own geometry,
        // which ties the widget's scroll bar to it.
        QCOMPARE(v->Geometry().ScrollY(), v->Geometry().Page(ScrollBarKind::Vertical));
        for (int i = 0; i < 4; ++i) f.frame()->RouteCommand(cmd::kZoomOut);
        QCOMPARE(v->Geometry().Ratio(), before);
    }

    void dropOnAFieldMovesAfterItsModule() {
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos("rate"));
        const QPoint from = f.namePos("rate");
        // The target is a field within the line of dly, not its name; the drop counts for the
        // whole module, so rate ends up right after dly.
        const QPoint to = f.fieldPos("dly", "maxtime");
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
        // rate has left its place before depth and now stands between dly and mix.
        QCOMPARE(f.order(), (std::vector<std::string>{"adc", "", "depth", "lfo1", "", "lp", "cho",
                                                      "dly", "rate", "mix", "rev", "demo"}));
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.scripted->boxes.empty());
    }

    // Both ways a double-click reaches the widget: after a press and
    // release only, and after a second press of its own (same time).
    void ctrlDoubleClickKeepsWhatTheFirstClickSelected() {
        const QPoint dly = f.namePos("dly");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, dly);
        const QPoint lp = f.namePos("lp");
        // The Ctrl press adds lp to dly. The double-click that follows must not count as another
        // Ctrl+click, which would take lp out again.
        send(QEvent::MouseButtonPress, lp, Qt::LeftButton, ctrl, 40000);
        send(QEvent::MouseButtonRelease, lp, Qt::NoButton, ctrl, 40010);
        send(QEvent::MouseButtonDblClick, lp, Qt::LeftButton, ctrl, 40100);
        send(QEvent::MouseButtonRelease, lp, Qt::NoButton, ctrl, 40110);
        QCOMPARE(selected(), (std::vector<std::string>{"dly", "lp"}));

        // A plain click brings the selection back to dly alone, so the second case starts from the
        // same state as the first.
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, dly);
        const QPoint rev = f.namePos("rev");
        send(QEvent::MouseButtonPress, rev, Qt::LeftButton, ctrl, 50000);
        send(QEvent::MouseButtonRelease, rev, Qt::NoButton, ctrl, 50010);
        // Here a second press comes just before the double-click event, with the same time stamp
        // of 50100. The pair is one click to the user, and neither part may toggle rev, which the
        // press at 50000 has selected.
        send(QEvent::MouseButtonPress, rev, Qt::LeftButton, ctrl, 50100);
        send(QEvent::MouseButtonDblClick, rev, Qt::LeftButton, ctrl, 50100);
        send(QEvent::MouseButtonRelease, rev, Qt::NoButton, ctrl, 50110);
        QCOMPARE(selected(), (std::vector<std::string>{"dly", "rev"}));
        // A double-click with no press before it selects as a press does.
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, ctrl, f.namePos("mix"));
        QCOMPARE(selected(), (std::vector<std::string>{"dly", "rev", "mix"}));
        QVERIFY(f.scripted->boxes.empty());
    }

    void refusedPasteChangesNothing() {
        // The clicked field becomes the target of the paste.
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          f.fieldPos("dly", "maxtime"));
        QCOMPARE(f.view()->Selection().SelectedField(), f.field("dly", "maxtime"));
        const std::string before = ProgramText(*f.doc()->Program());
        f.scripted->clipText = "\"'garbage";
        // Paste is not available while the clipboard holds nothing to paste, so the states must be
        // renewed or Ctrl+V would not reach the check for a number.
        f.frame()->UpdateCommandStates();  // as the clipboard's change does
        QTest::keyClick(f.view(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.scripted->boxes.size(), size_t(1));
        QCOMPARE(f.scripted->last().caption, std::string("Bad numeric value"));
        QCOMPARE(ProgramText(*f.doc()->Program()), before);
        // The text is compared above and the modified mark here: a refused paste must leave both
        // as they were.
        QVERIFY(!f.doc()->IsModified());
        // A number is taken.
        f.scripted->clipText = "1500";
        // The states need no renewing this time, as Paste is already available from the first
        // text.
        QTest::keyClick(f.view(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.field("dly", "maxtime")->value(), std::string("1500"));
        QVERIFY(f.doc()->IsModified());
    }

    void commentsAreEditedInPlace() {
        const QPoint at = commentPos(";Modulation");
        // A negative x means that commentPos did not find the line, and the double-click would go
        // nowhere useful.
        QVERIFY(at.x() >= 0);
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QLineEdit* ed = f.view()->FieldEditor();
        QVERIFY(ed && ed->isVisible());
        QCOMPARE(ed->text(), QStringLiteral(";Modulation"));
        // Wide enough for the whole line.
        QVERIFY(ed->width() > ed->fontMetrics().horizontalAdvance(ed->text()));
        ed->setText(QStringLiteral(";Slow modulation"));
        QTest::keyClick(ed, Qt::Key_Return);
        // The search includes the line end, so the new comment must close its line with CR LF and
        // have nothing after it.
        const std::string text = ProgramText(*f.doc()->Program());
        QVERIFY2(text.find(";Slow modulation\r\n") != std::string::npos, text.c_str());
        QVERIFY(f.doc()->IsModified());
        // The key is sent to the view, not to the editor, which has its own undo for typed text.
        // One undo brings back the whole old comment.
        QTest::keyClick(f.view(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ProgramText(*f.doc()->Program()).find(";Modulation\r\n") != std::string::npos);
        QVERIFY(f.scripted->boxes.empty());
    }
};

// Event stamps, pointer position and focus all need the QApplication that this macro makes before
// it runs the tests.
QTEST_MAIN(TextViewTest)
#include "text_view_test.moc"
