// The serial endpoint against a fake device: a pseudo-terminal whose far
// end the test drives (busy port, input waiting from before, a device that
// vanishes, a cancelled send), through a link run as the CLI runs it.
#include "core/endpoints/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "core/endpoints/endpoints.h"
#include "core/link/sysex_codec.h"
#include "tests/support/comms_bench.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// The device's end of a pseudo-terminal.
struct FakeDevice {
    int master = -1, slave = -1;
    std::string path;
    FakeDevice() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        path = name;
    }
    ~FakeDevice() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string Read() const {
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(master, buf, sizeof buf)) > 0) got.append(buf, std::size_t(n));
        return got;
    }
    // Closes the device's end: the line is gone.
    void Vanish() {
        ::close(slave);
        ::close(master);
        slave = master = -1;
    }
};

struct SerialBench : CommsBench {
    FakeDevice device;
    SerialBench() {
        simulate = false;
        TransportChoice c;
        c.transport = kTransportSerial;
        c.serial.port = device.path;
        c.serial.baud = "38400";
        MakeEndpoints(link, c);
        link.SetReplyTimeout(2);
    }
    SerialPort& Port() { return *static_cast<SerialPort*>(link.Output()); }
};

}  // namespace

TEST(SerialPortTest, ASecondUserIsToldAtOnceWhoHoldsThePort) {
    SerialBench bench;
    ASSERT_FALSE(bench.device.path.empty());
    ASSERT_EQ(bench.link.Output()->Open(), kCommOk);
    // Another process opens the same port.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        SerialSettings s;
        s.port = bench.device.path;
        SerialPort other(s);
        const int code = other.Open();
        const std::string text = other.GetErrorText(code);
        (void)!::write(pipefd[1], text.data(), text.size());
        ::_exit(code == kCommOk ? 1 : 0);
    }
    ::close(pipefd[1]);
    char buf[512] = {};
    const ssize_t n = ::read(pipefd[0], buf, sizeof buf - 1);
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second open succeeded";
    EXPECT_EQ(std::string(buf, std::size_t(std::max<ssize_t>(n, 0))),
              bench.device.path + " is in use by process " + std::to_string(::getpid()));
}

TEST(SerialPortTest, InputWaitingWhenThePortOpensIsDiscarded) {
    SerialBench bench;
    // An old answer left on the line by someone else.
    bench.device.Send(BuildMessage(1, kCodeText34, "old"));
    ASSERT_EQ(bench.link.Request(nullptr, kCodeGetProgram, {}, true), kCommOk);
    RunLinkUntil(
        bench.link, [&] { return !bench.link.Busy(); }, 2000);
    EXPECT_EQ(bench.device.Read(), BuildMessage(1, kCodeGetProgram, {}));
    bench.device.Send(BuildMessage(1, kCodeText34, "new"));
    RunLinkUntil(
        bench.link, [&] { return !bench.texts.empty(); }, 2000);
    EXPECT_EQ(bench.texts, std::vector<std::string>{"new"});
}

TEST(SerialPortTest, AVanishedDeviceIsReportedAsAReceiveFailure) {
    SerialBench bench;
    ASSERT_EQ(bench.link.Request(nullptr, kCodeGetProgram, {}, true), kCommOk);
    RunLinkUntil(
        bench.link, [&] { return !bench.link.Busy(); }, 2000);
    bench.device.Send(Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0A}) + "half a program");
    RunLinkUntil(
        bench.link, [&] { return bench.link.State() == LinkState::Receiving; }, 2000);
    bench.device.Vanish();
    ASSERT_TRUE(RunLinkUntil(
        bench.link, [&] { return bench.link.State() == LinkState::Failed; }, 2000));
    ASSERT_EQ(bench.ui.boxes.size(), 1u);
    EXPECT_EQ(bench.ui.boxes[0].caption, "Midi In Error");
    EXPECT_NE(bench.ui.boxes[0].text.find(bench.device.path + " failed"), std::string::npos)
        << bench.ui.boxes[0].text;
    EXPECT_FALSE(bench.link.AwaitingReply());
    EXPECT_EQ(bench.link.DroppedCount(), 1u);
}

TEST(SerialPortTest, ACancelledSendEndsTheDevicesMessage) {
    SerialBench bench;
    std::vector<LinkEvent> cancels;
    bench.link.SetEventHandler([&](const LinkEvent& e) {
        if (e.kind == LinkEvent::kCancelled) cancels.push_back(e);
    });
    // A device that reads slowly: only what the test takes leaves.
    const std::string payload(20000, 'a');
    ASSERT_EQ(bench.link.SendDeviceMessage(kCodeProgram, payload, false), kCommOk);
    std::string got;
    RunLinkUntil(
        bench.link,
        [&] {
            got += bench.device.Read();
            return got.size() > 6000;
        },
        5000);
    bench.link.Cancel();
    RunLinkUntil(
        bench.link,
        [&] {
            got += bench.device.Read();
            return !bench.link.Busy();
        },
        5000);
    got += bench.device.Read();
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.size(), payload.size());
    EXPECT_EQ(uint8_t(got.back()), kSysexEnd);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].bytes + kHeadSize + kTailSize, got.size());
    EXPECT_NE(cancels[0].text.find("send cancelled after"), std::string::npos);
}
