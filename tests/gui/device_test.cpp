// The device link end to end: the editor on a real pseudo-terminal
// against the simulated Vortan, driven through the menus' commands.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/commands/commands.h"
#include "core/device/device_receiver.h"
#include "core/document/document_rules.h"
#include "core/endpoints/serial_port.h"
#include "core/link/monitor_log.h"
#include "core/link/sysex_codec.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "core/simulator/simulated_vortan.h"
#include "gui/app/text_frame.h"
#include "gui/comms/comms_type_dialog.h"
#include "gui/comms/device_controller.h"
#include "gui/comms/midi_controller_dialog.h"
#include "gui/comms/midi_monitor.h"
#include "gui/comms/serial_dialog.h"
#include "gui/comms/text_dialog.h"
#include "gui/comms/user_object_window.h"
#include "gui/dialogs/super_module_dialog.h"
#include "gui/diff/compare_window.h"
#include "gui/textdoc/text_view.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

std::string DemoDatabase() { return std::string(MORVELIN_SOURCE_DIR) + "/data/demo_dbase.txt"; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The simulated Vortan on the master side of a pseudo-terminal, served
// from the event loop. It keeps the far end open itself, so the line
// lives on while the editor closes and opens its port.
class PtyVortan {
public:
    PtyVortan() {
        char name[256] = {};
        if (openpty(&m_Master, &m_Slave, name, nullptr, nullptr) != 0) return;
        termios tio{};
        tcgetattr(m_Slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_Slave, TCSANOW, &tio);
        fcntl(m_Master, F_SETFL, fcntl(m_Master, F_GETFL) | O_NONBLOCK);
        path = name;
        sim.LoadDatabase(DemoDatabase());
        sim.send = [this](const std::string& m) {
            m_Out += m;
            flush();
        };
        m_Read = std::make_unique<QSocketNotifier>(m_Master, QSocketNotifier::Read);
        QObject::connect(m_Read.get(), &QSocketNotifier::activated, [this] {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(m_Master, buf, sizeof buf)) > 0) {
                raw.append(buf, std::size_t(n));
                sim.Feed(std::string_view(buf, n));
            }
        });
        m_Write = std::make_unique<QSocketNotifier>(m_Master, QSocketNotifier::Write);
        m_Write->setEnabled(false);
        QObject::connect(m_Write.get(), &QSocketNotifier::activated, [this] { flush(); });
    }
    ~PtyVortan() {
        m_Read.reset();
        m_Write.reset();
        if (m_Slave >= 0) ::close(m_Slave);
        if (m_Master >= 0) ::close(m_Master);
    }
    bool ok() const { return !path.empty(); }
    // A far end that stops reading, as a stalled line.
    void setReading(bool on) { m_Read->setEnabled(on); }
    // The device goes: its end of the line closes.
    void vanish() {
        m_Read.reset();
        m_Write.reset();
        ::close(m_Slave);
        ::close(m_Master);
        m_Slave = m_Master = -1;
    }
    // Bytes of the test's own, as a misbehaving device sends them.
    void sendRaw(const std::string& bytes) {
        m_Out += bytes;
        flush();
    }
    std::string path;
    std::string raw;  // every byte the editor wrote
    SimulatedVortan sim;

private:
    void flush() {
        while (!m_Out.empty()) {
            ssize_t n = ::write(m_Master, m_Out.data(), m_Out.size());
            if (n <= 0) break;
            m_Out.erase(0, std::size_t(n));
        }
        m_Write->setEnabled(!m_Out.empty());
    }
    int m_Master = -1, m_Slave = -1;
    std::string m_Out;
    std::unique_ptr<QSocketNotifier> m_Read, m_Write;
};

// The modeless boxes open now with that object name ("VortanError",
// "NoReply").
QList<QMessageBox*> OpenBoxes(const char* name) {
    QList<QMessageBox*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w);
            b && b->objectName() == QLatin1String(name) && b->isVisible())
            out << b;
    return out;
}

// The documents holding a program that came from the device unasked.
QList<CMorvelinDoc*> ArrivedDocuments(CMorvelinApp& app) {
    QList<CMorvelinDoc*> out;
    for (const auto& d : app.Documents())
        if (d->GetPathName() == "~" + std::string(kArrivedProgramPath)) out << d.get();
    return out;
}

bool HasBox(const ScriptedUi& ui, const std::string& caption, const std::string& text) {
    for (const ShownBox& b : ui.boxes)
        if (b.caption == caption && b.text == text) return true;
    return false;
}

}  // namespace

// Each exchange step over the pseudo-terminal takes well under a second,
// also with the whole suite running in parallel on a loaded machine; a
// step gets a few seconds of its own, so that a fault fails the test at
// that step instead of running it into the CTest timeout. (QTRY_* would
// wait twice its timeout more after a failure, to say how long the
// condition needed.)
constexpr int kExchangeTimeoutMs = 5000;
#define DEVICE_TRY_VERIFY_WITHIN(expr, ms)                    \
    do {                                                      \
        if (!QTest::qWaitFor([&] { return bool(expr); }, ms)) \
            QVERIFY2(expr, "still false after " #ms " ms");   \
    } while (false)
#define DEVICE_TRY_VERIFY(expr) DEVICE_TRY_VERIFY_WITHIN(expr, kExchangeTimeoutMs)
#define DEVICE_TRY_COMPARE(a, b)                                                              \
    do {                                                                                      \
        if (!QTest::qWaitFor([&] { return (a) == (b); }, kExchangeTimeoutMs)) QCOMPARE(a, b); \
    } while (false)

class DeviceTest : public QObject {
    Q_OBJECT
    GuiFixture f;
    std::unique_ptr<PtyVortan> vortan;

    // Settings for the serial line to the simulated Vortan, with a
    // database file of the test's own.
    void startSerial(const char* name, const std::string& port, const std::string& more = "") {
        f.start(name);
        WriteFile(f.path("ndrdbase.SBS"), ReadAll(DemoDatabase()));
        WriteFile(f.path("MORVELIN.INI"),
                  "[Views]\nmode=0\n[Drivers]\nCommName=1\n[Serial]\nport=" + port +
                      "\n[Filenames]\nModule Dbase=" + f.path("ndrdbase.SBS") + "\n" + more);
    }
    SysexLink& link() { return f.frame()->Device()->Link(); }

private slots:
    void init() { vortan = std::make_unique<PtyVortan>(); }
    void cleanup() {
        f.stop();
        vortan.reset();
    }

    void sendTheProgramAndGetItBack() {
        QVERIFY(vortan->ok());
        startSerial("sendget", vortan->path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        const std::string sent = ProgramText(*f.doc()->Program());
        f.frame()->RouteCommand(cmd::kMidiSend);
        DEVICE_TRY_COMPARE(vortan->sim.ProgramText(), sent);
        // The device's code 0 answer ends the exchange.
        DEVICE_TRY_VERIFY(!f.scripted->statusTexts.empty() &&
                          f.scripted->statusTexts.back() == "Accepted by the Vortan");
        QVERIFY(f.frame()->Action(cmd::kDisconnect));
        f.frame()->UpdateCommandStates();
        QVERIFY(f.frame()->Action(cmd::kDisconnect)->isEnabled());

        // A changed document asks before Get replaces it.
        f.doc()->SetModifiedFlag(true);
        f.scripted->answer(BoxAnswer::Yes);
        f.frame()->RouteCommand(cmd::kMidiGet);
        QVERIFY(
            HasBox(*f.scripted, "Loading file from MIDI", "All changes will be lost. Continue ?"));
        DEVICE_TRY_COMPARE(f.doc()->GetPathName(), std::string("untitled.ndr"));
        QCOMPARE(ProgramText(*f.doc()->Program()), sent);
        QVERIFY(!f.doc()->IsModified());
        for (const ShownBox& b : f.scripted->boxes)
            QVERIFY2(b.caption == "Loading file from MIDI", b.text.c_str());

        // The monitor lists the four messages with their codes.
        f.frame()->RouteCommand(cmd::kMidiMonitor);
        MidiMonitor* monitor = f.frame()->Device()->Monitor();
        QVERIFY(monitor && monitor->isVisible());
        QTreeWidget* list = monitor->List();
        QCOMPARE(list->topLevelItemCount(), 4);
        const char* rows[][2] = {{"Out", "10"}, {"In", "0"}, {"Out", "11"}, {"In", "10"}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list->topLevelItem(i)->text(1), QString::fromLatin1(rows[i][0]));
            QCOMPARE(list->topLevelItem(i)->text(2), QString::fromLatin1(rows[i][1]));
        }
        QCOMPARE(list->topLevelItem(2)->text(3), QStringLiteral("7"));
        list->setCurrentItem(list->topLevelItem(2));
        QVERIFY(monitor->Bytes()->toPlainText().startsWith(
            QStringLiteral("0000  F0 7D 70 01 0B 00 F7")));
        QVERIFY(monitor->Bytes()->toPlainText().endsWith(QStringLiteral(".}p....")));
        QVERIFY(monitor->SaveAs(f.qpath("monitor.txt"), true));
        QVERIFY(ReadAll(f.path("monitor.txt")).find("F0 7D 70 01 0B 00 F7") != std::string::npos);
        // Saved onto a FIFO: refused at once with the reason, never blocking.
        QCOMPARE(::mkfifo(f.path("monitor.fifo").c_str(), 0600), 0);
        f.scripted->clear();
        QVERIFY(!monitor->SaveAs(f.qpath("monitor.fifo"), true));
        QCOMPARE(int(f.scripted->boxes.size()), 1);
        QCOMPARE(f.scripted->last().caption, std::string("Cannot write to file"));
        QCOMPARE(f.scripted->last().detail, std::string("it is not a regular file"));
        f.scripted->clear();

        f.frame()->RouteCommand(cmd::kDisconnect);
        f.frame()->UpdateCommandStates();
        QVERIFY(!f.frame()->Action(cmd::kDisconnect)->isEnabled());
    }

    void compareWithTheDevicesProgram() {
        QVERIFY(vortan->ok());
        startSerial("comparedevice", vortan->path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kMidiSend);
        DEVICE_TRY_VERIFY(!f.scripted->statusTexts.empty() &&
                          f.scripted->statusTexts.back() == "Accepted by the Vortan");
        // The user changes a value; the device still holds the old one.
        ChangeText(*f.field("dly", "time"), "300");
        f.doc()->SetModifiedFlag(true);
        const std::string mine = ProgramText(*f.doc()->Program());
        f.frame()->UpdateCommandStates();
        QVERIFY(f.frame()->Action(cmd::kCompareWithDevice)->isEnabled());
        f.frame()->Action(cmd::kCompareWithDevice)->trigger();
        // Into a comparison, not into the document: no question, no change.
        DEVICE_TRY_VERIFY(f.frame()->findChild<CompareWindow*>() != nullptr);
        CompareWindow* compare = f.frame()->findChild<CompareWindow*>();
        QCOMPARE(compare->Document(), f.doc());
        QCOMPARE(compare->Entries().size(), size_t(1));
        QCOMPARE(compare->Entries()[0].oldText, std::string("300"));
        QCOMPARE(compare->Entries()[0].newText, std::string("250"));
        QCOMPARE(ProgramText(*f.doc()->Program()), mine);
        QVERIFY(f.doc()->IsModified());
        QVERIFY(ArrivedDocuments(*f.app).isEmpty());
        for (const ShownBox& b : f.scripted->boxes)
            QVERIFY2(b.caption != "Loading file from MIDI", b.text.c_str());
    }

    void sendFromATextWindow() {
        QVERIFY(vortan->ok());
        startSerial("device-text", vortan->path, "[Mode]\nViewText=1\n");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        CMorvelinDoc* doc = f.doc();
        f.frame()->RouteCommand(cmd::kViewAsText);
        CTextFrame* t = f.frame()->ActiveTextFrame();
        QVERIFY(t);
        QList<int> replies;
        connect(t->View(), &CTextVw::deviceReplied, this, [&](int code) { replies << code; });
        auto setText = [&](const QString& text) {
            t->View()->selectAll();
            t->View()->insertPlainText(text);
        };

        // The window's text goes as a program; the answer comes back to
        // that window, and the program document is left alone.
        QString text = t->View()->toPlainText();
        text.replace(QStringLiteral("DELAY \"dly\" cho-out 1000 250"),
                     QStringLiteral("DELAY \"dly\" cho-out 1000 300"));
        setText(text);
        f.frame()->RouteCommand(cmd::kMidiSend);
        QVERIFY(link().CurrentReplyTarget() != nullptr);
        DEVICE_TRY_COMPARE(replies, QList<int>{kCodeAccepted});
        // The text goes with the line ends of a text file.
        auto held = [&] { return QString::fromStdString(vortan->sim.ProgramText()).remove('\r'); };
        QCOMPARE(held(), text);
        QCOMPARE(f.scripted->statusTexts.back(), std::string("Accepted by the Vortan"));
        QVERIFY(link().CurrentReplyTarget() == nullptr);
        QVERIFY(!doc->IsModified());

        // Text the device cannot read: its report is shown, the window told.
        setText(QStringLiteral("NO_SUCH_OPERATOR a b c\n"));
        f.frame()->RouteCommand(cmd::kMidiSend);
        DEVICE_TRY_COMPARE(replies, (QList<int>{kCodeAccepted, kCodeDeviceError}));
        QCOMPARE(OpenBoxes("VortanError").size(), qsizetype(1));
        QCOMPARE(OpenBoxes("VortanError")[0]->windowTitle(),
                 QString::fromLatin1(kDeviceErrorCaption));
        OpenBoxes("VortanError")[0]->close();
        QTRY_COMPARE(f.frame()->Device()->Receiver().OpenErrorBoxes(), 0);
        QCOMPARE(held(), text);

        // A program in answer to the window's Send is a program of its own:
        // it opens in a new window rather than being dropped.
        vortan->sim.SetAnswering(false);
        setText(text);
        f.frame()->RouteCommand(cmd::kMidiSend);
        DEVICE_TRY_VERIFY(link().AwaitingReply());
        const std::string program = ProgramText(*doc->Program());
        vortan->sim.send(BuildMessage(1, kCodeProgram, program));
        DEVICE_TRY_COMPARE(replies.size(), qsizetype(3));
        QCOMPARE(replies.back(), kCodeProgram);
        DEVICE_TRY_COMPARE(ArrivedDocuments(*f.app).size(), qsizetype(1));
        QCOMPARE(ProgramText(*ArrivedDocuments(*f.app)[0]->Program()), program);
        QVERIFY(f.scripted->offeredPaths.empty());
        // Opened behind: the window that sent is still the one in front.
        QCOMPARE(f.frame()->ActiveTextFrame(), t);

        // A window closed while its answer is awaited is forgotten: the
        // answer is handled as nobody's.
        f.frame()->RouteCommand(cmd::kMidiSend);
        DEVICE_TRY_VERIFY(link().AwaitingReply());
        f.scripted->answer(BoxAnswer::No);  // "Save changes....?" of the changed text
        t->close();
        DEVICE_TRY_VERIFY(!f.frame()->ActiveTextFrame());
        DEVICE_TRY_VERIFY(link().CurrentReplyTarget() == nullptr);
        vortan->sim.send(BuildMessage(1, kCodeAccepted, {}));
        DEVICE_TRY_COMPARE(f.scripted->statusTexts.back(), std::string("Accepted by the Vortan"));
        QCOMPARE(replies.size(), qsizetype(3));
    }

    // A device that does not answer: after [Midi] ReplyTimeout seconds the
    // status says so, and a modeless box offers Retry (the answer may still
    // be on its way). An answer that comes later never replaces the
    // document that asked, changed since: it opens in a window of its own.
    void aSilentDeviceIsReported() {
        QVERIFY(vortan->ok());
        startSerial("device-silent", vortan->path, "[Midi]\nReplyTimeout=1\n");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        CMorvelinDoc* doc = f.doc();
        const std::string mine = ProgramText(*doc->Program());
        std::string theirs = mine;
        theirs.replace(theirs.find("0.1 5 0.8"), 9, "0.1 5 1.6");
        vortan->sim.SetAnswering(false);
        f.frame()->RouteCommand(cmd::kMidiGet);
        // The one-second reply timeout, then the usual bound of a step.
        DEVICE_TRY_VERIFY_WITHIN(!f.scripted->statusTexts.empty() &&
                                     f.scripted->statusTexts.back() == "No reply from the Vortan",
                                 1000 + kExchangeTimeoutMs);
        QVERIFY(!link().AwaitingReply());
        QVERIFY(f.scripted->boxes.empty());
        QTRY_COMPARE(OpenBoxes("NoReply").size(), qsizetype(1));
        QMessageBox* retry = OpenBoxes("NoReply")[0];
        QVERIFY(retry->button(QMessageBox::Retry));
        QCOMPARE(retry->text(), QStringLiteral("No reply from the Vortan"));
        // One line in the Monitor's record, however the link and the
        // window both hear of it.
        const auto& log = f.frame()->Device()->Log().Entries();
        QCOMPARE(std::count_if(log.begin(), log.end(),
                               [](const MonitorEntry& e) { return e.note == kNoReplyText; }),
                 qsizetype(1));
        // Retry sends the request again.
        const std::size_t sentBefore = vortan->raw.size();
        QTest::mouseClick(retry->button(QMessageBox::Retry), Qt::LeftButton);
        DEVICE_TRY_COMPARE(vortan->raw.size(), sentBefore + 7);
        DEVICE_TRY_COMPARE(OpenBoxes("NoReply").size(), qsizetype(1));
        // The user works on meanwhile.
        doc->SetModifiedFlag(true);

        vortan->sim.send(BuildMessage(1, kCodeProgram, theirs));
        DEVICE_TRY_COMPARE(ArrivedDocuments(*f.app).size(), qsizetype(1));
        CMorvelinDoc* arrived = ArrivedDocuments(*f.app)[0];
        QCOMPARE(ProgramText(*arrived->Program()), theirs);
        QVERIFY(arrived->IsModified());
        QCOMPARE(arrived->GetTitle(), std::string("FROM THE VORTAN.NDR*"));
        QCOMPARE(ProgramText(*doc->Program()), mine);
        QVERIFY(doc->GetPathName().find("demo.ndr") != std::string::npos);
        QVERIFY(doc->IsModified());
        QVERIFY(std::find(f.scripted->statusTexts.begin(), f.scripted->statusTexts.end(),
                          kProgramLateText) != f.scripted->statusTexts.end());
        // The answer came: the Retry box has closed.
        QTRY_VERIFY(OpenBoxes("NoReply").isEmpty());
        QVERIFY(!f.app->RecentFiles().contains(QString::fromLatin1(kArrivedProgramPath)));
        // It offers a comparison with the program it was kept apart from,
        // beside that program, whose value can be taken from it.
        QCOMPARE(arrived->ArrivedFor(), doc);
        QVERIFY(arrived->OnCommand(cmd::kCompareWithKept));
        auto* compare = f.frame()->findChild<CompareWindow*>();
        QVERIFY(compare);
        QCOMPARE(compare->Document(), doc);
        QCOMPARE(compare->Entries().size(), size_t(1));
        QCOMPARE(compare->Entries()[0].newText, std::string("1.6"));
        compare->close();

        // A program sent with the errors-on-screen code is a program too:
        // the answer to a Get still waiting replaces its document.
        std::string changed = mine;
        const std::size_t at = changed.find("0.1 5 0.8");
        QVERIFY(at != std::string::npos);
        changed.replace(at + 6, 3, "1.6");
        f.scripted->answer(BoxAnswer::Yes);  // "All changes will be lost"
        f.frame()->RouteCommand(cmd::kMidiGet);
        DEVICE_TRY_VERIFY(link().AwaitingReply());
        vortan->sim.send(BuildMessage(1, kCodeProgramErrorsOnScreen, changed));
        DEVICE_TRY_COMPARE(ProgramText(*doc->Program()), changed);
        QCOMPARE(ArrivedDocuments(*f.app).size(), qsizetype(1));
    }

    // After a Send (answered by an acknowledgement), after a cancelled
    // send, and with nobody asking, a program from the device opens a
    // window of its own; the user's changed document stays as it is.
    void programsNobodyWaitsForOpenApart() {
        QVERIFY(vortan->ok());
        startSerial("device-apart", vortan->path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        CMorvelinDoc* doc = f.doc();
        const std::string mine = ProgramText(*doc->Program());
        f.frame()->RouteCommand(cmd::kMidiSend);
        DEVICE_TRY_VERIFY(!f.scripted->statusTexts.empty() &&
                          f.scripted->statusTexts.back() == "Accepted by the Vortan");
        doc->SetModifiedFlag(true);
        std::string theirs = mine;
        theirs.replace(theirs.find("0.1 5 0.8"), 9, "0.1 5 1.6");

        // A Send answered, then a program after it.
        vortan->sim.send(BuildMessage(1, kCodeProgram, theirs));
        DEVICE_TRY_COMPARE(ArrivedDocuments(*f.app).size(), qsizetype(1));
        QCOMPARE(f.scripted->statusTexts.back(), std::string(kProgramUnaskedText));

        // A program while a Send waits for its acknowledgement.
        vortan->sim.SetAnswering(false);
        f.frame()->RouteCommand(cmd::kMidiSend);
        DEVICE_TRY_VERIFY(link().AwaitingReply());
        vortan->sim.send(BuildMessage(1, kCodeProgram, theirs));
        DEVICE_TRY_COMPARE(ArrivedDocuments(*f.app).size(), qsizetype(2));

        // A Get still waiting takes the answer, after asking, as the
        // document changed since the request.
        f.scripted->answer(BoxAnswer::Yes);  // before the Get
        f.scripted->answer(BoxAnswer::No);   // when the answer comes: keep mine
        f.frame()->RouteCommand(cmd::kMidiGet);
        DEVICE_TRY_VERIFY(link().AwaitingReply());
        doc->SetModifiedFlag(true);
        vortan->sim.send(BuildMessage(1, kCodeProgram, theirs));
        DEVICE_TRY_COMPARE(ArrivedDocuments(*f.app).size(), qsizetype(3));
        QCOMPARE(
            std::count_if(f.scripted->boxes.begin(), f.scripted->boxes.end(),
                          [](const ShownBox& b) { return b.caption == "Loading file from MIDI"; }),
            std::ptrdiff_t(2));
        QCOMPARE(ProgramText(*doc->Program()), mine);
        QVERIFY(doc->GetPathName().find("demo.ndr") != std::string::npos);

        // While that question is open the line goes on: a text the device
        // sends meanwhile opens its window before the answer is given.
        {
            struct WaitingUi : ScriptedUi {
                std::function<void()> whileAsking;  // at the second question
                int asked = 0;
                BoxAnswer captionBox(const std::string& t, const std::string& c, bool yesNo,
                                     bool& dontShow) override {
                    if (++asked == 2 && whileAsking) std::exchange(whileAsking, nullptr)();
                    return ScriptedUi::captionBox(t, c, yesNo, dontShow);
                }
            } waiting;
            bool textDuringQuestion = false;
            waiting.whileAsking = [&] {
                vortan->sim.SendText(kCodeText34, "while asking");
                // The check below says whether the window came.
                (void)QTest::qWaitFor(
                    [] {
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (qobject_cast<TextDialog*>(w)) return true;
                        return false;
                    },
                    10000);  // a short bound of its own: a held line fails fast
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<TextDialog*>(w)) {
                        textDuringQuestion = true;
                        d->close();
                    }
            };
            waiting.answer(BoxAnswer::Yes);  // before the Get
            waiting.answer(BoxAnswer::No);   // when the answer comes
            f.frame()->RouteCommand(cmd::kMidiGet);
            DEVICE_TRY_VERIFY(link().AwaitingReply());
            doc->SetModifiedFlag(true);
            vortan->sim.send(BuildMessage(1, kCodeProgram, theirs));
            DEVICE_TRY_COMPARE(ArrivedDocuments(*f.app).size(), qsizetype(4));
            QVERIFY(textDuringQuestion);
        }

        // Beyond four such windows, a program is offered for saving as the
        // .ndr file it is.
        f.scripted->saveAnswers.push_back(f.path("kept.ndr"));
        vortan->sim.send(BuildMessage(1, kCodeProgram, theirs));
        DEVICE_TRY_VERIFY(!ReadAll(f.path("kept.ndr")).empty());
        QCOMPARE(f.scripted->offeredPaths.back(), std::string("unknown.ndr"));
        QCOMPARE(ReadAll(f.path("kept.ndr")), theirs);
        QCOMPARE(ArrivedDocuments(*f.app).size(), qsizetype(4));
        QCOMPARE(ProgramText(*doc->Program()), mine);
    }

    // A device that floods the line: 500 texts, 500 error reports and 300
    // dumps nobody asked for. A few windows, ten boxes that stay open while
    // the line goes on, one save dialog and one question for the rest.
    void floodsFromTheDevice() {
        QVERIFY(vortan->ok());
        startSerial("device-flood", vortan->path);
        QVERIFY(f.launch({}));
        QLabel* pane = f.frame()->LinkPane();
        QVERIFY(pane);
        QTRY_COMPARE(pane->text(),
                     QString("Serial " + QString::fromStdString(vortan->path) + ": closed"));
        f.frame()->UpdateCommandStates();
        QVERIFY(f.frame()->Action(cmd::kConnect)->isEnabled());
        f.frame()->RouteCommand(cmd::kConnect);
        QTRY_VERIFY(pane->text().endsWith(QStringLiteral(": open")));
        f.frame()->UpdateCommandStates();
        QVERIFY(!f.frame()->Action(cmd::kConnect)->isEnabled());
        QVERIFY(f.frame()->Action(cmd::kDisconnect)->isEnabled());

        auto textWindows = [] {
            QList<TextDialog*> out;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TextDialog*>(w); d && d->isVisible()) out << d;
            return out;
        };
        std::string texts;
        for (int i = 0; i < 500; ++i)
            texts += BuildMessage(1, kCodeText34, "text " + std::to_string(i));
        vortan->sim.send(texts);
        auto gathered = [&] {
            const QList<TextDialog*> open = textWindows();
            return std::any_of(open.begin(), open.end(),
                               [](TextDialog* d) { return d->Count() == 497; });
        };
        DEVICE_TRY_VERIFY(gathered());
        QCOMPARE(textWindows().size(), qsizetype(DeviceController::kMaxTextWindows));
        for (TextDialog* d : textWindows())
            if (d->Count() > 1) {
                QVERIFY(d->Edit()->toPlainText().endsWith(QStringLiteral("text 499")));
                QCOMPARE(d->windowTitle(), QStringLiteral("MIDI Data (497 texts)"));
            }

        std::string reports;
        for (int i = 0; i < 500; ++i)
            reports += BuildMessage(1, kCodeDeviceError, "report " + std::to_string(i));
        vortan->sim.send(reports);
        DEVICE_TRY_VERIFY(!f.scripted->statusTexts.empty() &&
                          f.scripted->statusTexts.back() ==
                              "490 more reports of the Vortan not shown");
        QCOMPARE(OpenBoxes("VortanError").size(), qsizetype(10));
        QTRY_VERIFY(
            pane->text().endsWith(QStringLiteral(", 490 more reports of the Vortan not shown")));
        // Boxes that close make room for the next reports.
        for (int i = 0; i < 4; ++i) OpenBoxes("VortanError")[0]->close();
        QTRY_COMPARE(f.frame()->Device()->Receiver().OpenErrorBoxes(), 6);
        vortan->sim.send(BuildMessage(1, kCodeDeviceError, "later"));
        DEVICE_TRY_COMPARE(OpenBoxes("VortanError").size(), qsizetype(7));
        const MonitorLog& log = f.frame()->Device()->Log();
        QCOMPARE(
            std::count_if(log.Entries().begin(), log.Entries().end(),
                          [](const MonitorEntry& e) { return e.note.rfind("Not shown", 0) == 0; }),
            std::ptrdiff_t(490));
        for (QMessageBox* b : OpenBoxes("VortanError")) b->close();
        for (TextDialog* d : textWindows()) d->close();

        // The save dialog stays open a while, as a user's does; the dumps
        // that come meanwhile wait for it.
        struct SlowDialogUi : ScriptedUi {
            std::optional<std::string> chooseSaveFile(const std::string& t, const std::string& p,
                                                      const std::vector<FileFilter>& fl,
                                                      const std::string& e) override {
                QTest::qWait(1500);
                return ScriptedUi::chooseSaveFile(t, p, fl, e);
            }
        } slow;
        std::filesystem::create_directory(f.path("dumps"));
        slow.saveAnswers.push_back(f.path("dumps") + "/files.bin");
        slow.answer(BoxAnswer::Yes);
        std::string dumps;
        for (int i = 0; i < 300; ++i) dumps += BuildMessage(1, kCodeUserFiles, {});
        vortan->sim.send(dumps);
        DEVICE_TRY_VERIFY(!slow.boxes.empty());
        QTRY_VERIFY(std::distance(std::filesystem::directory_iterator(f.path("dumps")),
                                  std::filesystem::directory_iterator()) == 300);
        QCOMPARE(slow.offeredPaths.size(), std::size_t(1));
        QCOMPARE(slow.boxes.size(), std::size_t(1));
        QCOMPARE(slow.boxes[0].text, "299" + std::string(kMoreDumpsText));
        QVERIFY(std::filesystem::exists(f.path("dumps") + "/files-299.bin"));
    }

    // The serial dialog lists the last port used and takes a typed one;
    // Test says what came back, or why nothing did, and stores nothing.
    void theSerialDialogTestsTheLine() {
        QVERIFY(vortan->ok());
        startSerial("device-serial-test", vortan->path);
        QVERIFY(f.launch({}));
        vortan->sim.SetProgramText(kDemoProgram);
        bool seen = false;
        QString failed, answered;
        whenModal<SerialDialog>(seen, [&](SerialDialog* d) {
            QVERIFY(d->Port()->findText(QString::fromStdString(vortan->path)) >= 0);
            QVERIFY(d->findChild<QPushButton*>(QStringLiteral("Test")));
            d->Port()->setEditText(f.qpath("no-such-port"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Test")), Qt::LeftButton);
            failed = d->TestResult()->text();
            d->Port()->setEditText(QString::fromStdString(vortan->path));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Test")), Qt::LeftButton);
            answered = d->TestResult()->text();
            d->reject();
        });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        QVERIFY(seen);
        QVERIFY2(failed.startsWith(QStringLiteral("The request could not be sent")),
                 qPrintable(failed));
        QVERIFY2(answered.startsWith(QStringLiteral("The Vortan answered with its program")),
                 qPrintable(answered));
        // Cancel: the stored port is the one it was.
        QCOMPARE(ReadTextSetting("Serial", "port", ""), vortan->path);
        QVERIFY(ArrivedDocuments(*f.app).isEmpty());

        // A Get that gets no answer tells the reason in the Test of the
        // same dialog: nothing came back.
        vortan->sim.SetAnswering(false);
        QString silent;
        whenModal<SerialDialog>(seen, [&](SerialDialog* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Test")), Qt::LeftButton);
            silent = d->TestResult()->text();
            d->reject();
        });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        QVERIFY(seen);
        QVERIFY2(silent.contains(QStringLiteral("nothing came back")), qPrintable(silent));
        QVERIFY(OpenBoxes("NoReply").isEmpty());
    }

    void updateParamsTakesTheDevicesValues() {
        QVERIFY(vortan->ok());
        startSerial("device-update", vortan->path, "[Midi]\nReplyTimeout=1\n");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        std::string text = ProgramText(*f.doc()->Program());
        const std::size_t at = text.find("0.1 5 0.8");
        QVERIFY(at != std::string::npos);  // the rate knob's value
        text.replace(at + 6, 3, "1.6");
        vortan->sim.SetProgramText(text);
        f.frame()->RouteCommand(cmd::kUpdateParams);
        DEVICE_TRY_COMPARE(ProgramText(*f.doc()->Program()), text);
        QVERIFY(f.doc()->IsModified());
        // Merged, not loaded: the document keeps its file.
        QVERIFY(f.doc()->GetPathName().find("untitled") == std::string::npos);

        // Values apply only to the request that asked for them: an answer
        // after the wait ended is a program of its own.
        vortan->sim.SetAnswering(false);
        f.frame()->RouteCommand(cmd::kUpdateParams);
        DEVICE_TRY_VERIFY(!f.scripted->statusTexts.empty() &&
                          f.scripted->statusTexts.back() == "No reply from the Vortan");
        std::string later = text;
        later.replace(at + 6, 3, "3.2");
        vortan->sim.send(BuildMessage(1, kCodeProgram, later));
        DEVICE_TRY_COMPARE(ArrivedDocuments(*f.app).size(), qsizetype(1));
        QCOMPARE(ProgramText(*ArrivedDocuments(*f.app)[0]->Program()), later);
        QCOMPARE(ProgramText(*f.doc()->Program()), text);
    }

    void getDbaseUserFilesAndSetup() {
        QVERIFY(vortan->ok());
        startSerial("dumps", vortan->path);
        QVERIFY(f.launch({}));
        f.frame()->RouteCommand(cmd::kGetDbase);
        DEVICE_TRY_VERIFY(HasBox(*f.scripted, "Upload Complete", "OK"));
        QCOMPARE(f.frame()->Database().OperatorCount(), vortan->sim.Database().OperatorCount());

        WriteFile(f.path("in.bim"), std::string("files \x80\xF7", 8));
        f.scripted->openAnswers.push_back(f.path("in.bim"));
        f.frame()->RouteCommand(cmd::kSendUserFiles);
        DEVICE_TRY_COMPARE(vortan->sim.UserFiles(), std::string("files \x80\xF7", 8));

        f.scripted->saveAnswers.push_back(f.path("files.bin"));
        f.frame()->RouteCommand(cmd::kGetUserFiles);
        DEVICE_TRY_COMPARE(ReadAll(f.path("files.bin")),
                           BuildMessage(1, kCodeUserFiles, GuardedBlock(vortan->sim.UserFiles())));
        QCOMPARE(f.scripted->offeredPaths.back(), std::string("files.bin"));

        vortan->sim.SetSetup("the setup");
        f.scripted->saveAnswers.push_back(f.path("nvram.bin"));
        f.frame()->RouteCommand(cmd::kGetSetup);
        DEVICE_TRY_VERIFY(!ReadAll(f.path("nvram.bin")).empty());
        vortan->sim.SetSetup("");
        f.scripted->openAnswers.push_back(f.path("nvram.bin"));
        f.frame()->RouteCommand(cmd::kSendSetup);
        DEVICE_TRY_COMPARE(vortan->sim.Setup(), std::string("the setup"));
    }

    void textsAndUserObjectsFromTheDevice() {
        QVERIFY(vortan->ok());
        startSerial("texts", vortan->path);
        QVERIFY(f.launch({}));
        // The line is opened by the first message; Get User Files opens it.
        f.scripted->saveAnswers.push_back(std::nullopt);
        f.frame()->RouteCommand(cmd::kGetUserFiles);
        DEVICE_TRY_VERIFY(!link().Busy() && !f.scripted->offeredPaths.empty());
        vortan->sim.SendText(kCodeText34, "Hello from the Vortan");
        TextDialog* w = nullptr;
        DEVICE_TRY_VERIFY((w = [] {
                              for (QWidget* t : QApplication::topLevelWidgets())
                                  if (auto* d = qobject_cast<TextDialog*>(t)) return d;
                              return static_cast<TextDialog*>(nullptr);
                          }()) != nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("MIDI Data"));
        QCOMPARE(w->Edit()->toPlainText(), QStringLiteral("Hello from the Vortan"));
        QVERIFY(w->SaveAs(f.qpath("data.txt")));
        QCOMPARE(ReadAll(f.path("data.txt")), std::string("Hello from the Vortan"));
        // Saved onto a folder: the box says why, the window keeps the text.
        std::filesystem::create_directory(f.path("folder.txt"));
        const std::size_t shown = f.scripted->boxes.size();
        QVERIFY(!w->SaveAs(f.qpath("folder.txt")));
        QCOMPARE(f.scripted->boxes.size(), shown + 1);
        QCOMPARE(f.scripted->last().text, f.path("folder.txt"));
        QCOMPARE(f.scripted->last().caption, std::string("Cannot write to file"));
        QCOMPARE(f.scripted->last().detail, std::string("it is a folder"));
        w->close();

        // A record while the window is hidden changes nothing; shown, it
        // takes the next one.
        UserObjectRecord r;
        r.path = 2;
        r.size = 4;
        r.data = {0x3F, 0xC0, 0, 0};
        vortan->sim.SendUserObject(r);
        QTest::qWait(300);
        UserObjectWindow* uo = f.frame()->Device()->UserObjects();
        QCOMPARE(uo->Field(0)->text(), QString());
        f.frame()->RouteCommand(cmd::kSequenceEnable);
        QVERIFY(uo->isVisible());
        vortan->sim.SendUserObject(r);
        DEVICE_TRY_COMPARE(uo->Field(5)->text(), QStringLiteral("1.5"));
        QCOMPARE(uo->Field(0)->text(), QStringLiteral("2"));
        f.frame()->RouteCommand(cmd::kSequenceEnable);
        QVERIFY(!uo->isVisible());
    }

    void controllerWindows() {
        QVERIFY(vortan->ok());
        startSerial("device-controllers", vortan->path);
        QVERIFY(f.launch({}));
        auto windows = [&] { return f.frame()->findChildren<MidiControllerDialog*>(); };
        f.frame()->RouteCommand(cmd::kAddController);
        f.frame()->RouteCommand(cmd::kAddController);
        QCOMPARE(windows().size(), qsizetype(2));
        MidiControllerDialog* first = windows()[0];
        MidiControllerDialog* second = windows()[1];
        QCOMPARE(first->windowTitle(), QStringLiteral("Midi Controller"));
        QCOMPARE(first->Channels()->item(0)->text(), QStringLiteral(" 1 pitch"));
        // Reset, then Send of value B: B0 00 7F on channel 1 (and the
        // serial line's fourth byte).
        first->Reset();
        QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("1033")), Qt::LeftButton);
        DEVICE_TRY_VERIFY(vortan->raw.find(std::string("\xB0\x00\x7F\x00", 4)) !=
                          std::string::npos);
        // Stepping value A sends it.
        first->ValueA()->stepUp();
        DEVICE_TRY_VERIFY(vortan->raw.find(std::string("\xB0\x00\x01\x00", 4)) !=
                          std::string::npos);

        second->Controllers()->setCurrentRow(10);
        second->Channels()->setCurrentRow(2);
        first->close();  // closed by the user: not brought back
        DEVICE_TRY_COMPARE(windows().size(), qsizetype(1));
        f.frame()->close();
        f.app.reset();
        const std::string stored = ReadTextSetting("Midi", "Controllers", "");
        QCOMPARE(stored.substr(0, 5), std::string("10,2,"));
        QCOMPARE(std::count(stored.begin(), stored.end(), '.'), 1);

        QVERIFY(f.launch({}));
        QCOMPARE(windows().size(), qsizetype(1));
        QCOMPARE(windows()[0]->Controllers()->currentRow(), 10);
        QCOMPARE(windows()[0]->Channels()->currentRow(), 2);
        QCOMPARE(ReadTextSetting("Midi", "Controllers", "?"), std::string());
    }

    void escapeCancelsATransfer() {
        QVERIFY(vortan->ok());
        startSerial("device-cancel", vortan->path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        // The device's answer to the cut message would follow the status
        // looked at below.
        vortan->sim.SetAnswering(false);
        vortan->setReading(false);
        link().SendDeviceMessage(kCodeProgram, std::string(200000, 'a'), false);
        QTest::qWait(300);
        QVERIFY(link().Busy());  // the line is full: the link waits, the GUI runs on
        const std::size_t before = f.scripted->statusTexts.size();
        QTest::keyClick(f.view(), Qt::Key_Escape);
        vortan->setReading(true);
        DEVICE_TRY_VERIFY(!link().Busy());
        // The send ends on the abort; the Vortan's answer to the cut
        // message may already have followed it.
        const std::vector<std::string>& st = f.scripted->statusTexts;
        const auto end = std::find_if(
            st.begin() + std::ptrdiff_t(before), st.end(),
            [](const std::string& t) { return t.find("% done") == std::string::npos; });
        QVERIFY(end != st.end());
        QCOMPARE(*end, std::string("Sysx send aborted"));
        DEVICE_TRY_VERIFY(vortan->raw.size() > 2 &&
                          vortan->raw.substr(vortan->raw.size() - 2) == std::string("\x00\xF7", 2));
        QVERIFY(vortan->raw.size() < 200000);
    }

    // A device that goes in the middle of its answer: one box with the
    // receiving caption naming the port; the request ends.
    void aVanishedDeviceIsReportedOnce() {
        QVERIFY(vortan->ok());
        startSerial("device-vanish", vortan->path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        vortan->sim.SetAnswering(false);
        f.frame()->RouteCommand(cmd::kMidiGet);
        QTRY_VERIFY(link().AwaitingReply());
        vortan->sendRaw(std::string("\xF0\x7D\x70\x01\x0A", 5) + "half a program");
        QTRY_VERIFY(link().State() == LinkState::Receiving);
        const std::string path = vortan->path;
        vortan->vanish();
        QTRY_VERIFY(link().State() == LinkState::Failed);
        QCOMPARE(int(f.scripted->boxes.size()), 1);
        QCOMPARE(f.scripted->last().caption, std::string("Midi In Error"));
        QVERIFY2(f.scripted->last().text.find(path + " failed") != std::string::npos,
                 f.scripted->last().text.c_str());
        QVERIFY(!link().AwaitingReply());
        QVERIFY(f.scripted->statusTexts.back().rfind("Block #", 0) != 0);
        // The Monitor's record has the failure and the half program that
        // was dropped, each once.
        std::vector<std::string> notes;
        for (const MonitorEntry& e : f.frame()->Device()->Log().Entries())
            if (e.IsNote()) notes.push_back(e.note);
        QCOMPARE(int(notes.size()), 2);
        QVERIFY2(notes[0].rfind("A message from the device was dropped (code 10", 0) == 0,
                 notes[0].c_str());
        QVERIFY2(notes[1].rfind("Midi In Error: ", 0) == 0 &&
                     notes[1].find(path + " failed") != std::string::npos,
                 notes[1].c_str());
        // Its field in the status bar says so too.
        QTRY_VERIFY2(f.frame()->LinkPane()->text().endsWith(QStringLiteral(": failed")),
                     qPrintable(f.frame()->LinkPane()->text()));
    }

    // A port another program holds: the user is told at once who.
    void aBusyPortNamesItsHolder() {
        QVERIFY(vortan->ok());
        startSerial("device-busy", vortan->path);
        SerialSettings other;
        other.port = vortan->path;
        SerialPort holder(other);
        QCOMPARE(holder.Open(), kCommOk);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kMidiSend);
        QCOMPARE(int(f.scripted->boxes.size()), 1);
        QCOMPARE(f.scripted->last().text,
                 vortan->path + " is in use by process " + std::to_string(::getpid()));
        QVERIFY(!link().Busy());
    }

    // Escape also ends an answer on its way: what came is dropped, the
    // rest of it is skipped when it comes, and the Monitor's log says so.
    void escapeCancelsAReceive() {
        QVERIFY(vortan->ok());
        startSerial("device-cancel-get", vortan->path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        vortan->sim.SetAnswering(false);
        const QString upload = QDir(QString::fromStdString(f.frame()->Device()->UploadFolder()))
                                   .filePath(QStringLiteral("ndrdbase.tmp"));
        QFile::remove(upload);
        f.frame()->RouteCommand(cmd::kGetDbase);
        QTRY_VERIFY(link().AwaitingReply());
        vortan->sendRaw(std::string("\xF0\x7D\x70\x01\x0C", 5) + std::string(3000, 'x'));
        QTRY_VERIFY(link().State() == LinkState::Receiving);
        QTest::qWait(200);  // the rest of what was sent is read
        QTest::keyClick(f.view(), Qt::Key_Escape);
        QVERIFY(!link().Cancellable());
        QCOMPARE(f.scripted->statusTexts.back(), std::string("Receive cancelled"));
        vortan->sendRaw(std::string(100, 'y') + std::string("\x00\xF7", 2));
        QTest::qWait(300);
        QVERIFY(f.scripted->boxes.empty());
        QCOMPARE(int(link().DroppedCount()), 1);
        int notes = 0;
        for (const MonitorEntry& e : f.frame()->Device()->Log().Entries())
            if (!e.note.empty()) {
                ++notes;
                QVERIFY2(e.note.rfind("receive cancelled after ", 0) == 0, e.note.c_str());
            }
        QCOMPARE(notes, 1);
        // The part of the upload collected on disk is not left behind.
        QVERIFY(!QFileInfo::exists(upload));
    }

    // A program the Vortan sends while the SuperModule naming dialog is
    // open waits until the Combine is done: replacing the modules under it
    // crashed the editor.
    void aProgramArrivingDuringCombineWaitsForIt() {
        QVERIFY(vortan->ok());
        startSerial("device-combine", vortan->path);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        const std::string sent = ProgramText(*f.doc()->Program());
        vortan->sim.SetProgramText(sent);
        f.frame()->RouteCommand(cmd::kMidiGet);
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.namePos("lp"));
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          f.namePos("cho"));
        QCOMPARE(f.view()->Selection().Count(), 2);
        bool seen = false, held = false;
        whenModal<SuperModuleDialog>(seen, [&](SuperModuleDialog* d) {
            // The reply comes in while the user types the name.
            DEVICE_TRY_VERIFY(!link().Busy() && !link().AwaitingReply());
            QTest::qWait(300);
            held = f.doc()->GetPathName() != "untitled.ndr";
            d->NameEdit()->setText(QStringLiteral("FRONT"));
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        f.frame()->RouteCommand(cmd::kCombineModules);
        QVERIFY(seen);
        QVERIFY(held);
        // Then the device's program replaces the document's, which stays
        // changed: it was combined after the request.
        DEVICE_TRY_COMPARE(ProgramText(*f.doc()->Program()), sent);
        QCOMPARE(f.doc()->GetPathName(), std::string("~untitled.ndr"));
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(f.view()->Selection().Count(), 0);
    }

    void anUnpluggedPortIsReported() {
        startSerial("unplugged", f.path("no-such-port"));
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        f.frame()->RouteCommand(cmd::kMidiSend);
        // One box, naming the port and the system's reason.
        QCOMPARE(int(f.scripted->boxes.size()), 1);
        const ShownBox& box = f.scripted->boxes.front();
        QCOMPARE(box.caption, std::string("Midi Out Error"));
        QVERIFY2(box.text.rfind("Cannot open the serial port ", 0) == 0 &&
                     box.text.find("/no-such-port: No such file or directory") != std::string::npos,
                 box.text.c_str());
        QVERIFY(!link().Busy());
    }

    void firstStartAsksForTheTransport() {
        f.start("firststart");
        WriteFile(f.path("MORVELIN.INI"), "[Mode]\nSampleMode=0\n");
        bool seen = false;
        bool frameFirst = false, midiChosen = false;
        whenModal<CommsTypeDialog>(seen, [&](CommsTypeDialog* d) {
            // The main window stands behind the question, MIDI chosen.
            frameFirst = f.app && f.frame() && f.frame()->isVisible();
            midiChosen = d->findChild<QRadioButton*>(QStringLiteral("1000"))->isChecked();
            QCOMPARE(d->windowTitle(), QStringLiteral("Preferences"));
            d->findChild<QRadioButton*>(QStringLiteral("1001"))->setChecked(true);
            d->accept();
        });
        QVERIFY(f.launch({}));
        QTRY_VERIFY_WITH_TIMEOUT(seen, 3000);
        QVERIFY(frameFirst);
        QVERIFY(midiChosen);
        // No notice about MIDI configuration: nothing was configured yet.
        for (const ShownBox& b : f.scripted->boxes)
            QVERIFY2(b.text.find("configuration may be necessary") == std::string::npos,
                     b.text.c_str());
        QCOMPARE(ReadIntSetting("Drivers", "CommName", -1), int16_t(1));
        f.frame()->UpdateCommandStates();
        QCOMPARE(f.frame()->Action(cmd::kMidiConfig)->text(), QStringLiteral("Serial config"));
    }

    void toFileHasNoConfig() {
        f.start("tofile");
        QVERIFY(f.launch({}));
        f.frame()->UpdateCommandStates();
        QVERIFY(!f.frame()->Action(cmd::kMidiConfig)->isEnabled());
        f.scripted->saveAnswers.push_back(f.path("out.bin"));
        f.frame()->RouteCommand(cmd::kGetSetup);
        QCOMPARE(ReadAll(f.path("out.bin")), BuildMessage(1, kCodeGetSetup, {}));
        QCOMPARE(f.scripted->offeredPaths.back(), std::string("sysex.bin"));
    }
};

QTEST_MAIN(DeviceTest)
#include "device_test.moc"
