// Print Setup and printing through the real editor: the chosen page is
// kept across a restart and used by Print, and a text line wider than the
// page goes on below it instead of being cut. Printed into PDF files (the
// test machine has no printer), read back.
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>

#include "core/commands/commands.h"
#include "core/prefs/page_setup.h"
#include "gui/dialogs/page_setup_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

class PrintTest : public QObject {
    Q_OBJECT
    GuiFixture f;

    // The width and height of the PDF's first page, in points.
    static QSizeF PageSize(const std::string& pdf) {
        const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        const std::string bytes = ReadFile(pdf);
        const auto m = box.match(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    void printTo(const char* name) {
        f.scripted->saveAnswers.push_back(f.path(name));
        f.frame()->RouteCommand(cmd::kFilePrint);
        QVERIFY2(
            std::filesystem::exists(f.path(name)),
            qPrintable(QString::fromStdString(name + std::string(" ") + f.scripted->last().caption +
                                              ": " + f.scripted->last().text)));
    }

private slots:
    void init() {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed: Print would print on it, not into a file");
        f.start(QTest::currentTestFunction());
    }
    void cleanup() { f.stop(); }

    void printSetupIsKeptAcrossARestartAndUsedByPrint() {
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        bool seen = false;
        whenModal<PageSetupDialog>(seen, [](PageSetupDialog* d) {
            auto* landscape = d->findChild<QRadioButton*>(QStringLiteral("landscape"));
            QVERIFY(landscape);
            QTest::mouseClick(landscape, Qt::LeftButton);
            d->accept();
        });
        f.frame()->RouteCommand(cmd::kFilePrintSetup);
        QVERIFY(seen);
        QCOMPARE(ReadPageSetup().orientation, 1);

        // A new run of the editor, with the settings the last one left,
        // prints across the page.
        const std::string settings = ReadFile(f.path("MORVELIN.INI"));
        f.stop();
        f.start(QTest::currentTestFunction(), settings);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        printTo("landscape.pdf");
        const QSizeF page = PageSize(f.path("landscape.pdf"));
        QVERIFY2(page.width() > page.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    }

    void aTextLineWiderThanThePageGoesOnBelow() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
        std::string line = "MIXER wide 8";
        for (int i = 1; i <= 8; ++i) line += " rev-outl 0." + std::to_string(100 + i);
        std::string program = kDemoProgram;
        program.insert(program.find("TAIL"), line + "\r\n");
        WriteFile(f.path("wide.ndr"), program);
        QVERIFY(f.launch({f.qpath("wide.ndr")}));
        printTo("wide.pdf");
        QProcess text;
        text.start(pdftotext, {f.qpath("wide.pdf"), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(10000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // The last value of the long line is on the paper.
        QVERIFY2(printed.contains(QStringLiteral("0.108")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("0.101")));
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
