// Remembered folders and placements, and the User Setup dialog, driven
// through the real widgets: the file chooser, the keyed dialogs, the
// colour swatches and the colour chooser.
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "core/commands/commands.h"
#include "core/prefs/colours.h"
#include "core/prefs/remembered.h"
#include "core/prefs/user_setup.h"
#include "gui/app/qt_ui.h"
#include "gui/comms/text_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/prefs/qt_prefs.h"
#include "gui/prefs/screen_window.h"
#include "gui/prefs/user_setup_dialog.h"
#include "gui/prefs/window_placement.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// A click on a check box's indicator, where the box takes it.
void clickCheckBox(QCheckBox* box) {
    // Only a click on the indicator or label toggles a QCheckBox. A layout can make the widget
    // much wider than both, so its centre could miss, while 8 pixels from the left at half height
    // lands on the indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

std::string stored(const char* key) { return ReadTextSetting(kPlacementSection, key, "<none>"); }

}  // namespace

// The test slots run in one process and share the fixture, which init() starts and cleanup() stops
// around each of them. Tests that need the main window call f.launch(); the others build their
// widgets directly and rely only on the settings.
class RememberTest : public QObject {
    Q_OBJECT
    GuiFixture f;

private slots:
    void init() { f.start(QTest::currentTestFunction()); }
    // Draw colours are process-wide and outlive the fixture. Without the reset, the colour chosen
    // in colourChosenAndCancelledIsStillStored would still be set when a later test starts.
    void cleanup() {
        f.stop();
        ResetDrawColours();
    }

    // The real file chooser starts in the folder of the last choice, also
    // after a restart (a new chooser reading the settings file again).
    void fileChooserStartsWhereTheLastChoiceWas() {
        // Nothing refers to this object again, but the test needs a real QFileDialog instead of
        // scripted answers, and the chooser function takes no UI argument. Keep it in scope for
        // the whole loop.
        QtUi qtUi;
        std::filesystem::create_directories(f.dir / "progs");
        WriteFile(f.path("progs/LIVE.NDX"), "x");
        const QString folder = f.qpath("progs");
        // Run 0 picks a file in progs. Run 1 only notes where the chooser starts and does not
        // accept it, so no value may come back.
        for (int run = 0; run < 2; ++run) {
            bool seen = false;
            QString startedIn;
            // Has to be set up before the chooser is called, because that call blocks until the
            // dialog closes. The seen flag proves that the lambda ran.
            whenModal<QFileDialog>(seen, [&](QFileDialog* d) {
                startedIn = d->directory().absolutePath();
                if (run == 0) {
                    d->setDirectory(folder);
                    d->selectFile(folder + QStringLiteral("/LIVE.NDX"));
                    // QFileDialog declares accept() protected, while QDialog has it public. The
                    // call is virtual, so the file dialog's own version still runs.
                    static_cast<QDialog*>(d)->accept();
                }
            });
            const auto chosen = ChooseRememberedOpenFile(kOpenFileFolderKey, "Open", {});
            QVERIFY(seen);
            if (run == 0) {
                QCOMPARE(chosen.value_or(""), f.path("progs/LIVE.NDX"));
            } else {
                QCOMPARE(startedIn, folder);
                QVERIFY(!chosen);  // cancelled: the folder stays
            }
            QCOMPARE(stored(kOpenFileFolderKey), f.path("progs"));
        }
    }

    // File > Open goes through the remembering chooser.
    void fileOpenRemembersItsFolder() {
        QVERIFY(f.launch({}));
        // One answer for each of the two commands below: a file, then a cancel. The second is
        // there only to record which folder the chooser was offered.
        f.scripted->openAnswers = {f.path("demo.ndr"), std::nullopt};
        f.frame()->RouteCommand(cmd::kFileOpen);
        f.frame()->RouteCommand(cmd::kFileOpen);
        QCOMPARE(f.scripted->offeredPaths.size(), size_t(2));
        QCOMPARE(f.scripted->offeredPaths[0], std::string());
        // Only the folder of demo.ndr is offered, not the file name. The cancelled second choice
        // must change neither the stored folder nor the open document.
        QCOMPARE(f.scripted->offeredPaths[1], f.dir.string());
        QCOMPARE(stored(kOpenFileFolderKey), f.dir.string());
        QCOMPARE(f.doc()->GetPathName(), f.path("demo.ndr"));
    }

    void dialogReopensWhereItWasLeft() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect left;
        {
            OpDialog d(f.frame()->Database(), f.frame());
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Offsets from the available area keep the window on the screen, so the placement
            // needs no correction when it is restored.
            d.move(screen.left() + 40, screen.top() + 50);
            d.resize(480, 360);
            // pos() includes the window frame and size() does not. Every rectangle compared in
            // these tests is built this way, so the two sides match.
            left = QRect(d.pos(), d.size());
            d.reject();
        }
        QCOMPARE(ToQRect(ParsePlacement(stored(kOpDialogPlacementKey))), left);
        OpDialog again(f.frame()->Database(), f.frame());
        again.show();
        QCOMPARE(QRect(again.pos(), again.size()), left);
    }

    // Nothing remembered (or an empty rectangle): the dialog opens where
    // the platform puts it and that place is stored; a dialog never shown
    // stores nothing.
    void emptyRectangleIsStoredWhenTheDialogCloses() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        { OpDialog never(f.frame()->Database(), f.frame()); }
        // Constructing and destroying a dialog without show() must not create the key.
        QCOMPARE(stored(kOpDialogPlacementKey), std::string("<none>"));
        WriteTextSetting(kPlacementSection, kOpDialogPlacementKey, "0,0,0,0");
        QRect placed;
        {
            OpDialog d(f.frame()->Database(), f.frame());
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Nothing closes this dialog explicitly; leaving the scope ends it, and its place must
            // be stored even so.
            placed = QRect(d.pos(), d.size());
        }
        QVERIFY(!placed.isEmpty());
        QCOMPARE(ToQRect(ParsePlacement(stored(kOpDialogPlacementKey))), placed);
    }

    // A rectangle remembered on a screen that is gone comes back onto
    // today's screen.
    void offScreenRectangleComesBack() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Wholly outside the screen: with an available area 1920 wide starting at 0, right() is
        // 1919 and this rectangle starts at 3919.
        const QRect far(screen.right() + 2000, screen.top() + 30, 400, 300);
        WriteTextSetting(kPlacementSection, kInputDlgPlacementKey, FormatPlacement(ToRect16(far)));
        InputDlg d(*f.doc()->Program(), *f.field("lp", "in"), f.frame());
        d.show();
        const QRect now(d.pos(), d.size());
        QVERIFY2(screen.contains(now), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(now.x())
                                                      .arg(now.y())
                                                      .arg(now.width())
                                                      .arg(now.height())));
        QCOMPARE(now.size(), far.size());
        // The rectangle is pulled in just far enough to touch the right edge, at its full size. In
        // the 1920 example its left side lands on 1520.
        QCOMPARE(now.right(), screen.right());
    }

    // Enlarging the Edit Input Connection dialog makes its lists taller.
    void inputDialogListsGrowWithTheDialog() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        InputDlg d(*f.doc()->Program(), *f.field("cho", "in"), f.frame());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QListWidget* sources = d.SourceList();
        const int before = sources->height();
        d.resize(d.width(), d.height() + 120);
        QApplication::processEvents();
        // The list takes all of the 120 extra pixels; no other control in its column may share
        // them.
        QCOMPARE(sources->height(), before + 120);
        // The dialog is still open, so the new size must be stored when it changes and not just at
        // closing.
        QCOMPARE(ToQRect(ParsePlacement(stored(kInputDlgPlacementKey))).size(), d.size());
    }

    // Two texts in a row open two "MIDI Data" windows at the same place.
    void textWindowsOpenWhereTheLastWasLeft() {
        auto* first = new TextDialog(QStringLiteral("one"));
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        first->move(120, 140);
        first->resize(380, 260);
        const QRect left(first->pos(), first->size());
        // The first window is still open here, so its place has to be known before it closes.
        auto* second = new TextDialog(QStringLiteral("two"));
        second->show();
        QCOMPARE(QRect(second->pos(), second->size()), left);
        // Neither pointer is used after close(), so the test does not depend on whether a closed
        // window deletes itself.
        first->close();
        second->close();
        QCOMPARE(ToQRect(ParsePlacement(stored(kTextDialogPlacementKey))), left);
    }

    // Controls outside a layout follow the anchors the helper keeps.
    void anchoredControlsKeepTheirDistances() {
        QWidget w;
        // The size must be set before the Anchor calls, as the distances to keep are those in a
        // 400 by 300 window.
        w.resize(400, 300);
        auto* list = new QListWidget(&w);
        list->setGeometry(10, 40, 180, 210);  // 50 from the bottom
        auto* button = new QPushButton(QStringLiteral("OK"), &w);
        button->setGeometry(300, 260, 90, 30);  // 10 from both edges
        auto* placement = new WindowPlacement(&w, kTextDialogPlacementKey);
        // The flags stand for the right and the bottom edge, in that order. An anchored control
        // keeps its top left corner and stretches.
        placement->Anchor(list, false, true);
        placement->Anchor(button, true, true);
        // Qt holds back the resize event of a hidden widget until it is shown, so the window is
        // shown first and the next resize acts at once.
        w.show();
        w.resize(500, 420);
        // The window grows by 100 by 120. The list gains height only, 210 + 120 = 330, and still
        // ends 50 above the bottom.
        QCOMPARE(list->geometry(), QRect(10, 40, 180, 330));
        // Both edges are anchored, so the button becomes 90 + 100 = 190 wide and 30 + 120 = 150
        // high, still 10 from each.
        QCOMPARE(button->geometry(), QRect(300, 260, 190, 150));
        QCOMPARE(WindowPlacement::Of(&w), placement);
    }

    void userSetupFromTheMenu() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        bool seen = false;
        whenModal<UserSetupDialog>(seen, [](UserSetupDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("User Setup"));
            QVERIFY(d->findChild<QLabel*>(QStringLiteral("restartNotice")));
            clickButton(d, QStringLiteral("Cancel"));
        });
        f.frame()->RouteCommand(cmd::kUserConfig);
        QVERIFY(seen);
        QVERIFY(f.frame()->Action(cmd::kUserConfig));
    }

    void userSetupDatabaseLineAndRestartBox() {
        // Catches the restart box, which would otherwise wait for a user.
        ScriptedUi ui;
        WriteTextSetting(kFilenamesSection, kModuleDbaseKey, "/Data/Other.SBS");
        {
            UserSetupDialog d;
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // A path from the settings is shown in lower case with " *" added; the default paths
            // below carry no star.
            QCOMPARE(d.DatabaseEdit()->text(), QStringLiteral("/data/other.sbs *"));
            QVERIFY(!d.DatabaseEdit()->isEnabled());
            // Cleared while the dialog is open: the next click must work out the line again from
            // the settings, now falling back to the program folder and a file name chosen by the
            // check box.
            WriteTextSetting(kFilenamesSection, kModuleDbaseKey, "");
            QCheckBox* twoChannel = d.OptionBox(UserOption::OldHead);
            QCOMPARE(twoChannel->text(), QStringLiteral("2 channel only"));
            clickCheckBox(twoChannel);
            const QString base = QString::fromStdString(ProgramFolder()).toLower();
            QCOMPARE(d.DatabaseEdit()->text(), base + QStringLiteral("/ndrdbvtn.sbs"));
            clickCheckBox(twoChannel);
            QCOMPARE(d.DatabaseEdit()->text(), base + QStringLiteral("/ndrdbase.sbs"));
            clickCheckBox(d.OptionBox(UserOption::ErrorsOnScreen));
            clickButton(&d, QStringLiteral("OK"));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // Clicked twice, back to its old state: still a restart.
        QCOMPARE(ui.boxes.size(), size_t(1));
        QCOMPARE(ui.last().caption, std::string("Restart needed"));
        QCOMPARE(ui.last().text,
                 std::string("Some changes will not take effect\nuntil MORVELIN is restarted"));
        // The default 9 is neither state of the option, so a key that was not written fails the
        // comparison.
        QCOMPARE(ReadIntSetting(kQuentaraSection, kOldHeadKey, 9), int16_t(0));
        QCOMPARE(ReadIntSetting(kQuentaraSection, kErrorsOnScreenKey, 9), int16_t(1));
    }

    // A double-click on a swatch opens the colour chooser; the colour takes
    // effect at once and is stored even though the dialog is cancelled.
    void colourChosenAndCancelledIsStillStored() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        {
            UserSetupDialog d(f.frame());
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            ColourSwatch* audio = d.Swatch(kSignalColour);
            QVERIFY(audio);
            QWidget* place = d.findChild<QWidget*>(QStringLiteral("1136"));
            QVERIFY(place && place->isHidden());
            // The swatch covers its hidden placeholder except for the top 10 pixels: a placeholder
            // at y 100 and 40 high gives a swatch at y 110 and 30 high.
            QCOMPARE(audio->geometry().adjusted(0, -10, 0, 0), place->geometry());
            QCOMPARE(audio->Colour(), Rgb(0, 128, 0));
            const QImage before = audio->grab().toImage();
            QCOMPARE(before.pixelColor(before.width() / 2, before.height() / 2), QColor(0, 128, 0));
            bool seen = false;
            whenModal<QColorDialog>(seen, [](QColorDialog* c) {
                QCOMPARE(c->currentColor(), QColor(0, 128, 0));
                c->setCurrentColor(QColor(10, 20, 200));
                c->accept();
            });
            // Blocks until the colour chooser closes, which is why the lambda is set up first.
            QTest::mouseDClick(audio, Qt::LeftButton, {}, audio->rect().center());
            QVERIFY(seen);
            QCOMPARE(audio->Colour(), Rgb(10, 20, 200));
            QCOMPARE(DrawColour(kSignalColour), Rgb(10, 20, 200));
            const QImage after = audio->grab().toImage();
            QCOMPARE(after.pixelColor(after.width() / 2, after.height() / 2), QColor(10, 20, 200));
            QCOMPARE(after.pixelColor(1, 1), QColor(Qt::black));  // the frame
            clickButton(&d, QStringLiteral("Cancel"));
        }
        QCOMPARE(ReadTextSetting(kColoursSection, "signal", ""), std::to_string(Rgb(10, 20, 200)));
        // Only the changed colour is written. The untouched one and the 3D option leave no key, so
        // Cancel still discards the ordinary options.
        QCOMPARE(ReadTextSetting(kColoursSection, "control", "<none>"), std::string("<none>"));
        QCOMPARE(ReadTextSetting(kModeSection, kUse3DKey, "<none>"), std::string("<none>"));
    }

    void framedColourBoxGreyWhenNotShown() {
        QWidget w;
        w.resize(200, 100);
        auto* place = new QWidget(&w);
        place->setGeometry(20, 20, 60, 40);
        // Unlike the swatch in User Setup, this box takes the whole area of its placeholder and
        // leaves it unhidden.
        FramedColourBox* box = FramedColourBox::Create(place, Rgb(255, 0, 0), 0);
        QVERIFY(box);
        QVERIFY(!place->isHidden());
        QCOMPARE(box->geometry(), place->geometry());
        // Not the same as hiding the widget: the box still paints, in grey instead of its colour.
        box->SetShown(false);
        const QImage img = box->grab().toImage();
        // The centre of the 60 by 40 box, well away from any frame.
        QCOMPARE(img.pixelColor(30, 20), QColor(192, 192, 192));
        // A missing placeholder gives a null box, so callers have to check the result.
        QVERIFY(!FramedColourBox::Create(nullptr, 0, 0));
    }
};

QTEST_MAIN(RememberTest)
#include "remember_test.moc"
