// Sending a 60 000-byte message to the simulated Vortan through the
// editor's real transports, with the GUI event loop running:
//   serial: the termios endpoint on a pseudo-terminal whose far end reads
//           at 38 400 baud;
//   JACK:   the MIDI endpoints (the program's own JACK client) on a JACK
//           server with the dummy driver,
//           against `morvelin-cli simulate --jack`, paced at the MIDI
//           wire rate.
// Reported: throughput as a fraction of the wire rate and the longest
// stall of the event loop during the transfer (a 1 ms timer's largest
// gap).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "core/endpoints/endpoints.h"
#include "core/endpoints/midi_endpoints.h"
#include "core/endpoints/serial_port.h"
#include "core/link/sysex_codec.h"
#include "core/link/sysex_link.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"
#include "gui/comms/link_driver.h"

using namespace morvelin;

namespace {

// Both benchmarks give a fresh SysexLink a pair of endpoints and let RunTransfer send one message
// and pump Qt events until the caller's condition holds. The port names go into a settings file in
// the temporary folder before the first endpoint is built. Each benchmark passes its own measured
// time to SetIterationTime, which is why both are registered with UseManualTime.
constexpr std::size_t kPayload = 60000;

struct Measure {
    // Wall time from just before the send until the transfer is done or the time limit ends the
    // wait.
    double seconds = 0;
    // About 1 when nothing stalls, since a tick is due every millisecond.
    double maxStallMs = 0;
};

// Runs the event loop until the link is idle; measures the longest gap
// between ticks of a 1 ms timer.
Measure RunTransfer(SysexLink& link, const std::function<bool()>& done) {
    QElapsedTimer clock, gap;
    clock.start();
    gap.start();
    Measure m;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        m.maxStallMs = std::max(m.maxStallMs, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    tick.start();
    LinkDriver driver(link);
    link.SendDeviceMessage(kCodeProgram, std::string(kPayload, 'a'), false);
    while (!done() && clock.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    m.seconds = double(clock.nsecsElapsed()) / 1e9;
    return m;
}

void BM_SerialSend60k(benchmark::State& state) {
    const int baud = 38400;
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    const auto ini = std::filesystem::temp_directory_path() / "morvelin-comms-bench.ini";
    SetSettingsPath(ini.string());
    WriteTextSetting(kSerialSection, kSerialPortKey, name);
    WriteTextSetting(kSerialSection, kSerialBaudKey, std::to_string(baud));
    std::size_t received = 0;
    QElapsedTimer since;
    // The far end reads no faster than the line carries (10 bits a byte).
    QTimer reader;
    reader.setInterval(2);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        const std::size_t allowed = std::size_t(double(since.nsecsElapsed()) / 1e9 * baud / 10.0);
        char buf[4096];
        while (received < allowed) {
            ssize_t n = ::read(master, buf, std::min<std::size_t>(sizeof buf, allowed - received));
            if (n <= 0) break;
            received += std::size_t(n);
        }
    });
    for (auto _ : state) {
        SysexLink link;
        SerialSettings serial;
        serial.port = name;
        serial.baud = std::to_string(baud);
        link.SetEndpoints(std::make_unique<SerialPortInput>(),
                          std::make_unique<SerialPort>(serial));
        received = 0;
        since.start();
        reader.start();
        const std::size_t total = kPayload + kHeadSize + kTailSize;
        Measure m = RunTransfer(link, [&] { return !link.Busy() && received >= total; });
        reader.stop();
        state.SetIterationTime(m.seconds);
        state.counters["wire_fraction"] = double(total) / m.seconds / (baud / 10.0);
        state.counters["max_stall_ms"] = m.maxStallMs;
    }
    ::close(slave);
    ::close(master);
}
BENCHMARK(BM_SerialSend60k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_JackSend60k(benchmark::State& state) {
    const QString jack = QStandardPaths::findExecutable(QStringLiteral("jackd"));
    if (jack.isEmpty()) {
        state.SkipWithError("jackd is not installed");
        return;
    }
    const QByteArray server = "morvelin-bench-" + QByteArray::number(::getpid());
    qputenv("JACK_DEFAULT_SERVER", server);
    QProcess jackd, sim;
    jackd.start(jack, {"-n", QString::fromLatin1(server), "--no-realtime", "-d", "dummy", "-r",
                       "48000", "-p", "256"});
    jackd.waitForStarted();
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/morvelin-cli");
    for (int i = 0; i < 20 && sim.state() != QProcess::Running; ++i) {
        sim.start(cli, {"simulate", "--jack", "--database",
                        QCoreApplication::applicationDirPath() + "/ndrdbase.SBS"});
        if (!sim.waitForReadyRead(3000)) {
            sim.waitForFinished(2000);
            QThread::msleep(250);
        }
    }
    if (sim.state() != QProcess::Running) {
        state.SkipWithError("no JACK server could start");
        return;
    }
    const auto ini = std::filesystem::temp_directory_path() / "morvelin-comms-bench.ini";
    SetSettingsPath(ini.string());
    TransportChoice choice;
    choice.transport = kTransportMidi;
    choice.midiApi = MidiApi::Jack;
    choice.midiIn = "Vortan:MIDI out";
    choice.midiOut = "Vortan:MIDI in";
    for (auto _ : state) {
        SysexLink link;
        MakeEndpoints(link, choice);
        const std::size_t total = kPayload + kHeadSize + kTailSize;
        Measure m = RunTransfer(link, [&] { return !link.Busy(); });
        state.SetIterationTime(m.seconds);
        state.counters["wire_fraction"] =
            double(total) / m.seconds / double(kMidiWireBytesPerSecond);
        state.counters["max_stall_ms"] = m.maxStallMs;
    }
    sim.terminate();
    sim.waitForFinished();
    jackd.terminate();
    jackd.waitForFinished();
}
BENCHMARK(BM_JackSend60k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
