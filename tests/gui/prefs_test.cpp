// The font dialog behind FontSetting's Choose, and the colour glue.
#include <QFontDialog>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "core/prefs/colours.h"
#include "core/settings/settings.h"
#include "gui/prefs/qt_prefs.h"
#include "tests/gui/modal_watchdog.h"

using namespace morvelin;

// Queues an answer to the modal font dialog, lets ChooseFont run it, and checks what reaches the
// FontSetting and its ini file; the conversions between Rgb values and QColor are checked
// alongside. Before each test the settings path is pointed at a file that has just been removed.
class PrefsTest : public QObject {
    Q_OBJECT
    std::filesystem::path m_Ini;

    // Answers the next font dialog with `font` (or cancels it).
    void answerFontDialog(const QFont& font, bool accept) {
        // Call this before ChooseFont, which blocks: the zero timer fires inside the dialog's own
        // event loop. The lambda captures copies because this function has returned by then.
        QTimer::singleShot(0, [=] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<QFontDialog*>(w); dlg && dlg->isVisible()) {
                    dlg->setCurrentFont(font);
                    if (accept)
                        dlg->accept();
                    else
                        dlg->reject();
                }
        });
    }

private slots:
    void init() {
        testing::WatchModalWindows();
        // The process id keeps test programs running side by side off each other's file.
        m_Ini =
            std::filesystem::temp_directory_path() /
            ("morvelin-gui-prefs." + std::to_string(QCoreApplication::applicationPid()) + ".ini");
        std::filesystem::remove(m_Ini);
        SetSettingsPath(m_Ini.string());
    }
    void cleanup() { std::filesystem::remove(m_Ini); }

    void choosingATenPointFontStoresHeight13() {
        FontSetting s;
        s.Load(kNodrelFontSection);
        QFont ten(QStringLiteral("DejaVu Sans"));
        ten.setPointSize(10);
        ten.setBold(true);
        answerFontDialog(ten, true);
        QVERIFY(ChooseFont(s, nullptr));
        // At 96 dots per inch, 10 points are 13.33 pixels, kept as 13.
        QCOMPARE(int(s.m_Height), 13);
        QCOMPARE(int(s.m_Weight), int(QFont::Bold));
        QVERIFY(s.m_Changed);
        s.Save();
        // With a default of 0, reading 13 proves that Save wrote it.
        QCOMPARE(ReadIntSetting(kNodrelFontSection, kDefaultHeightKey, 0), int16_t(13));
        QCOMPARE(ToQFont(s).pixelSize(), 13);
    }

    void cancellingChangesNothing() {
        FontSetting s;
        s.Load(kGraphicsFontSection);
        // The dialog holds 30 points when it is rejected, so a leak would show in the height of
        // 16.
        QFont big;
        big.setPointSize(30);
        answerFontDialog(big, false);
        QVERIFY(!ChooseFont(s, nullptr));
        QCOMPARE(int(s.m_Height), 16);
        QVERIFY(!s.m_Changed);
    }

    void colourConversions() {
        QCOMPARE(ToQColor(Rgb(128, 32, 16)), QColor(128, 32, 16));
        QCOMPARE(FromQColor(QColor(1, 2, 3)), Rgb(1, 2, 3));
    }
};

QTEST_MAIN(PrefsTest)
#include "prefs_test.moc"
