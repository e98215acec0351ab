// MIDI end to end: the editor's RtMidi endpoints over a JACK server with
// the dummy driver, against `morvelin-cli simulate --jack`. The test
// starts and stops the server itself and is skipped, with the reason,
// where no JACK server can start or another MIDI system is in use.
#include <unistd.h>

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <fstream>
#include <iterator>

#include "core/commands/commands.h"
#include "core/endpoints/jack_session.h"
#include "core/endpoints/midi_system.h"
#include "core/link/sysex_codec.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "gui/comms/device_controller.h"
#include "gui/comms/midi_config_dialog.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

class MidiTest : public QObject {
    Q_OBJECT
    GuiFixture f;
    QProcess jackd, sim;
    QString skipReason;
    std::filesystem::path state;

private slots:
    void initTestCase() {
        const QString jack = QStandardPaths::findExecutable(QStringLiteral("jackd"));
        if (jack.isEmpty()) {
            skipReason = QStringLiteral("jackd is not installed");
            return;
        }
        // A server of our own name, so tests running beside us and a
        // user's server are not disturbed.
        const QByteArray name = "morvelin-test-" + QByteArray::number(::getpid());
        qputenv("JACK_DEFAULT_SERVER", name);
        qputenv("JACK_NO_AUDIO_RESERVATION", "1");
        jackd.setProcessChannelMode(QProcess::MergedChannels);
        jackd.start(
            jack, {QStringLiteral("-n"), QString::fromLatin1(name), QStringLiteral("--no-realtime"),
                   QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                   QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("2048")});
        if (!jackd.waitForStarted(5000)) {
            skipReason = QStringLiteral("jackd could not be started");
            return;
        }
        state = std::filesystem::temp_directory_path() /
                ("morvelin-midi-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(state);
        std::filesystem::create_directories(state);
        // 32 KB of user files: their coded answer is a 64 KB message.
        std::string files(32768, '\0');
        for (std::size_t i = 0; i < files.size(); ++i) files[i] = char(i * 7 + 3);
        WriteFile((state / "files.bin").string(), files);
        // The simulator opens its ports once the server accepts clients.
        const QString cli = QStringLiteral(MORVELIN_BINARY_DIR "/morvelin-cli");
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Paced at the wire rate, as a real device sends: a burst
            // beyond a period's MIDI buffer is lost by JACK.
            sim.start(cli, {QStringLiteral("simulate"), QStringLiteral("--jack"),
                            QStringLiteral("--state"), QString::fromStdString(state.string()),
                            QStringLiteral("--database"),
                            QStringLiteral(MORVELIN_SOURCE_DIR "/data/demo_dbase.txt")});
            sim.waitForStarted(5000);
            if (sim.waitForReadyRead(3000) && sim.canReadLine()) break;
            sim.waitForFinished(3000);
            QTest::qWait(250);
        }
        if (sim.state() != QProcess::Running) {
            skipReason = QStringLiteral("no JACK server could start: ") +
                         QString::fromLocal8Bit(jackd.readAll()).right(300);
            return;
        }
        if (ChooseMidiApi(std::string()) != MidiApi::Jack) {
            skipReason = QStringLiteral("the MIDI system in use here is ") +
                         QString::fromLatin1(MidiApiName(ChooseMidiApi(std::string()))) +
                         QStringLiteral(", not the JACK server of this test");
            return;
        }
    }
    void cleanupTestCase() {
        if (sim.state() == QProcess::Running) {
            sim.terminate();
            sim.waitForFinished(5000);
        }
        if (jackd.state() == QProcess::Running) {
            jackd.terminate();
            jackd.waitForFinished(5000);
        }
        std::error_code ec;
        std::filesystem::remove_all(state, ec);
    }
    void cleanup() { f.stop(); }

    void sendGetAndALargeDumpOverJack() {
        if (!skipReason.isEmpty()) QSKIP(qPrintable(skipReason));
        f.start("midi-jack",
                "[Drivers]\nCommName=0\nMIDI In=Vortan:MIDI out\nMIDI Out=Vortan:MIDI in\n");
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        QVERIFY2(f.scripted->boxes.empty(),
                 f.scripted->boxes.empty() ? "" : f.scripted->boxes.front().text.c_str());
        f.frame()->UpdateCommandStates();
        QCOMPARE(f.frame()->Action(cmd::kMidiConfig)->text(), QStringLiteral("MIDI config"));

        const std::string sent = ProgramText(*f.doc()->Program());
        f.frame()->RouteCommand(cmd::kMidiSend);
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll((state / "program.ndr").string()), sent, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(f.scripted->statusTexts.back() == "Accepted by the Vortan", 20000);

        f.frame()->RouteCommand(cmd::kMidiGet);
        QTRY_COMPARE_WITH_TIMEOUT(f.doc()->GetPathName(), std::string("untitled.ndr"), 60000);
        QCOMPARE(ProgramText(*f.doc()->Program()), sent);

        // Test in the MIDI configuration asks the Vortan over the ports chosen.
        bool seen = false;
        QString answered;
        whenModal<MidiConfigDialog>(seen, [&](MidiConfigDialog* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Test")), Qt::LeftButton);
            answered = d->TestResult()->text();
            d->reject();
        });
        f.frame()->RouteCommand(cmd::kMidiConfig);
        QVERIFY(seen);
        QVERIFY2(answered.startsWith(QStringLiteral("The Vortan answered with its program")),
                 qPrintable(answered));

        // A 64 KB answer arrives whole.
        f.scripted->saveAnswers.push_back(f.path("files.bin"));
        f.frame()->RouteCommand(cmd::kGetUserFiles);
        const std::string expected =
            BuildMessage(1, kCodeUserFiles, GuardedBlock(ReadAll((state / "files.bin").string())));
        QVERIFY(expected.size() > 65536);
        // 64 KB at 3125 bytes a second: some 21 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(f.path("files.bin")).size(), expected.size(), 90000);
        QVERIFY(ReadAll(f.path("files.bin")) == expected);
        for (const ShownBox& b : f.scripted->boxes) QVERIFY2(false, b.text.c_str());
    }

    // The 41 KB demo database takes some 13 s at the MIDI wire rate; with
    // the default reply timeout (10 s) it arrives, as its bytes are seen
    // coming, and the editor's one JACK client keeps its port names.
    void theDatabaseArrivesWithTheDefaultTimeout() {
        if (!skipReason.isEmpty()) QSKIP(qPrintable(skipReason));
        f.start("midi-dbase",
                "[Drivers]\nCommName=0\nMIDI In=Vortan:MIDI out\nMIDI Out=Vortan:MIDI in\n");
        QVERIFY(f.launch({}));
        f.frame()->RouteCommand(cmd::kGetDbase);
        QTRY_VERIFY_WITH_TIMEOUT(!f.scripted->boxes.empty(), 40000);
        QCOMPARE(f.scripted->last().caption, std::string("Upload Complete"));
        QCOMPARE(f.scripted->last().text, std::string("OK"));
        QVERIFY(std::find(f.scripted->statusTexts.begin(), f.scripted->statusTexts.end(),
                          "No reply from the Vortan") == f.scripted->statusTexts.end());
        QCOMPARE(QString::fromStdString(JackSession::Get().OwnPortName(false)),
                 QStringLiteral("Morvelin:Vortan in"));
        QCOMPARE(QString::fromStdString(JackSession::Get().OwnPortName(true)),
                 QStringLiteral("Morvelin:Vortan out"));
    }
};

QTEST_MAIN(MidiTest)
#include "midi_test.moc"
