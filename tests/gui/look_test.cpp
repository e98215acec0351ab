// The light and dark looks offscreen: a dark application palette turns
// the views' default colours dark (text view, graphic view, specifier
// display), a user's [Colours] value wins in either look, and a change of
// the palette while the editor runs is followed at once.
#include <QStyle>
#include <QtTest>

#include "core/commands/commands.h"
#include "core/moduleeditors/grid_model.h"
#include "core/prefs/colours.h"
#include "gui/graphic/graphic_view.h"
#include "gui/moduleeditors/grid_window.h"
#include "gui/moduleeditors/specifier_dialog.h"
#include "gui/prefs/desktop_look.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

QColor rgb(uint32_t c) { return QColor(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c))); }

// Pixels of the image whose three channels are each within `tolerance`
// of the colour's.
int countNear(const QImage& img, const QColor& c, int tolerance) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance &&
                std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

const QColor kDarkBack = rgb(ViewInkColour(ViewInk::Background, true));
const QColor kYellow(255, 255, 0);  // 65535 in [Colours]

}  // namespace

class LookTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    void usePalette(bool dark) {
        QApplication::setPalette(dark ? DesktopLook::DarkPalette() : DesktopLook::LightPalette());
        QApplication::processEvents();
    }
    QImage viewImage() {
        f.view()->viewport()->repaint();
        return f.view()->viewport()->grab().toImage();
    }
    // A place of the view's drawing below the program's lines.
    QColor viewBackground() {
        const QImage img = viewImage();
        return img.pixelColor(img.width() - 4, img.height() - 4);
    }
    // The view's margin, left of the drawing.
    QColor marginColour() { return f.view()->grab().toImage().pixelColor(1, 40); }

private slots:
    void init() {}
    void cleanup() {
        f.stop();
        usePalette(false);
        ResetDrawColours();
    }

    void viewsPaintWithTheLooksDefaults_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("unconnected");  // comment lines are drawn in it
        QTest::addColumn<QColor>("notSeen");
        const QColor lightGreen = rgb(DefaultDrawColour(kUnconnectColour, false));
        const QColor darkGreen = rgb(DefaultDrawColour(kUnconnectColour, true));
        const QString user = QStringLiteral("[Colours]\nunconnect=65535\n");
        QTest::newRow("light palette")
            << false << QString() << QColor(Qt::white) << lightGreen << darkGreen;
        QTest::newRow("dark palette") << true << QString() << kDarkBack << darkGreen << lightGreen;
        QTest::newRow("dark palette, user's colour")
            << true << user << kDarkBack << kYellow << darkGreen;
        QTest::newRow("light palette, user's colour")
            << false << user << QColor(Qt::white) << kYellow << lightGreen;
    }
    void viewsPaintWithTheLooksDefaults() {
        QFETCH(bool, dark);
        QFETCH(QString, settings);
        QFETCH(QColor, background);
        QFETCH(QColor, unconnected);
        QFETCH(QColor, notSeen);
        f.start(QTest::currentDataTag(), settings.toStdString());
        ResetDrawColours();
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        usePalette(dark);
        QCOMPARE(DarkLook(), dark);
        QCOMPARE(viewBackground(), background);
        QCOMPARE(marginColour(), background);
        const QImage img = viewImage();
        QVERIFY2(countNear(img, unconnected, 12) >= 3, qPrintable(unconnected.name()));
        QCOMPARE(countNear(img, notSeen, 12), 0);
        // The ordinary text is the look's.
        QVERIFY(countNear(img, rgb(ViewInkColour(ViewInk::Text, dark)), 12) >= 20);
    }

    // The desktop switches between light and dark while the editor runs.
    void aChangeOfThePaletteIsFollowedAtOnce() {
        f.start("follow");
        ResetDrawColours();
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QCOMPARE(viewBackground(), QColor(Qt::white));
        usePalette(true);
        QVERIFY(DarkLook());
        QCOMPARE(viewBackground(), kDarkBack);
        QCOMPARE(marginColour(), kDarkBack);
        QCOMPARE(rgb(DrawColour(kSelectionColour)), rgb(DefaultDrawColour(kSelectionColour, true)));
        // Dialogs take the dark palette, not the light grey of the light look.
        QDialog probe(f.frame());
        probe.ensurePolished();
        QCOMPARE(probe.palette().color(QPalette::Window),
                 DesktopLook::DarkPalette().color(QPalette::Window));
        // The toolbar's question mark is drawn light on the dark toolbar.
        const QImage help = f.frame()->Action(cmd::kContextHelp)->icon().pixmap(20, 20).toImage();
        int lightInk = 0;
        for (int y = 0; y < help.height(); ++y)
            for (int x = 0; x < help.width(); ++x)
                if (qAlpha(help.pixel(x, y)) > 128 && qGray(help.pixel(x, y)) > 160) ++lightInk;
        QVERIFY(lightInk >= 10);
        usePalette(false);
        QVERIFY(!DarkLook());
        QCOMPARE(viewBackground(), QColor(Qt::white));
        QDialog light(f.frame());
        light.ensurePolished();
        QCOMPARE(light.palette().color(QPalette::Window), QColor(192, 192, 192).lighter(118));
    }

    // MORVELIN_THEME sets the editor's own palette; anything else leaves
    // the palette as it is.
    void theEnvironmentChoosesTheLook_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("startDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << QByteArray("dark") << false << true;
        QTest::newRow("Light over a dark desktop") << QByteArray("Light") << true << false;
        QTest::newRow("unknown word, light desktop") << QByteArray("night") << false << false;
        QTest::newRow("unknown word, dark desktop") << QByteArray("night") << true << true;
    }
    void theEnvironmentChoosesTheLook() {
        QFETCH(QByteArray, value);
        QFETCH(bool, startDark);
        QFETCH(bool, dark);
        usePalette(startDark);
        qputenv("MORVELIN_THEME", value);
        DesktopLook::Follow();
        qunsetenv("MORVELIN_THEME");
        QCOMPARE(DarkLook(), dark);
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        const QColor window = QApplication::palette().color(QPalette::Window);
        if (value == "dark") QCOMPARE(window, DesktopLook::DarkPalette().color(QPalette::Window));
        if (value == "Light") QCOMPARE(window, DesktopLook::LightPalette().color(QPalette::Window));
    }

    // The graphic view and the specifier display in the dark look, with a
    // colour of the user's.
    void graphicViewAndSpecifierDisplayInTheDarkLook() {
        f.start("graphic", "[Colours]\nsignal=65535\n");
        ResetDrawColours();
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        usePalette(true);
        f.frame()->RouteCommand(cmd::kViewAsGraphic);
        auto* graf = qobject_cast<GrafView*>(f.view());
        QVERIFY(graf && f.graphicShown());
        f.frame()->RouteCommand(cmd::kZoomToFit);
        QApplication::processEvents();
        const QImage img = viewImage();
        QCOMPARE(img.pixelColor(img.width() - 4, img.height() - 4), kDarkBack);
        QVERIFY(countNear(img, rgb(ViewInkColour(ViewInk::BoxFill, true)), 0) > 500);
        QCOMPARE(countNear(img, QColor(Qt::white), 0), 0);
        QCOMPARE(countNear(img, QColor(Qt::black), 0), 0);
        // The audio wires and connectors are in the user's colour.
        QVERIFY(countNear(img, kYellow, 12) >= 20);
        QCOMPARE(countNear(img, rgb(DefaultDrawColour(kSignalColour, true)), 12), 0);

        f.frame()->RouteCommand(cmd::kViewAsNodrel);
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos("lp"));
        SpecDialog* display = f.view()->SpecifierDisplay();
        QVERIFY(display->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(display));
        GridWind* grid = display->GridWindow();
        grid->viewport()->repaint();
        const QImage cells = grid->viewport()->grab().toImage();
        const QColor base = DesktopLook::DarkPalette().color(QPalette::Base);
        QVERIFY(countNear(cells, base, 0) > cells.width() * cells.height() / 4);
        QCOMPARE(countNear(cells, QColor(Qt::white), 0), 0);
        const uint32_t fixed = grid->Model()->m_FixedBackColour;
        QCOMPARE(QColor(QRgb(fixed)), rgb(ViewInkColour(ViewInk::GridFixedBack, true)));
        // The open display follows a switch back to the light look.
        usePalette(false);
        QCOMPARE(QColor(QRgb(grid->Model()->m_FixedBackColour)),
                 rgb(ViewInkColour(ViewInk::GridFixedBack, false)));
        grid->viewport()->repaint();
        const QImage light = grid->viewport()->grab().toImage();
        QVERIFY(countNear(light, base, 0) < light.width() * light.height() / 100);
        QVERIFY(countNear(light, QColor(Qt::white), 0) > light.width() * light.height() / 4);
    }
};

QTEST_MAIN(LookTest)
#include "look_test.moc"
