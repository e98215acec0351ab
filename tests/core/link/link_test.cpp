#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/link/file_output.h"
#include "core/link/sysex_link.h"
#include "tests/support/comms_bench.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Records what the link hands the receiver role.
struct RecordingReceiver : LinkReceiver {
    struct Block {
        int code;
        std::string bytes;
    };
    std::vector<int> created;
    std::vector<std::pair<int, std::string>> processed;
    std::unique_ptr<MessageReceiver> CreateReceiver(int code, std::string_view) override {
        created.push_back(code);
        return std::make_unique<MessageReceiver>();
    }
    void ProcessReceived(ReplyTarget*, std::unique_ptr<MessageReceiver> r, int code) override {
        processed.push_back({code, r ? r->Bytes() : std::string()});
    }
};

class LinkTest : public ::testing::Test {
protected:
    CommsBench bench;
    SysexLink& link = bench.link;
    LoopbackOutput& out = *bench.out;
    std::vector<std::string>& status = bench.ui.statusTexts;
    std::vector<std::string> notes;
    void SetUp() override { bench.simulate = false; }
    // The link's notes other than state changes and bytes passing: what
    // the Monitor shows as lines of their own.
    void KeepNotes() {
        link.SetEventHandler([this](const LinkEvent& e) {
            if (e.kind != LinkEvent::kState && e.kind != LinkEvent::kSent &&
                e.kind != LinkEvent::kReceived)
                notes.push_back(e.text);
        });
    }
};

}  // namespace

TEST_F(LinkTest, EmptyRequestSendsSevenBytesAndAwaitsReply) {
    RecordingTarget target;
    EXPECT_EQ(link.Request(&target, kCodeGetProgram, {}, true), 0);
    EXPECT_EQ(out.sent, Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0B, 0x00, 0xF7}));
    EXPECT_EQ(status, std::vector<std::string>{"Awaiting Reply.."});
    EXPECT_TRUE(bench.input->IsOpen());
    EXPECT_EQ(link.CurrentReplyTarget(), &target);
}

TEST_F(LinkTest, FiveThousandBytesGoInPiecesWithProgress) {
    std::string payload(5000, 'x');
    link.SendDeviceMessage(kCodeProgram, payload, false);
    EXPECT_EQ(out.pieces, (std::vector<std::size_t>{5, 2048, 2048, 904, 2}));
    EXPECT_EQ(status, (std::vector<std::string>{"40% done", "81% done", "100% done",
                                                "5000 data bytes sent"}));
    EXPECT_FALSE(bench.input->IsOpen());  // no reply expected
}

TEST_F(LinkTest, PiecesWaitForTheWireAndASecondTransferWaitsItsTurn) {
    out.deferDone = true;
    link.SendDeviceMessage(kCodeProgram, std::string(3000, 'a'), false);
    link.SendDeviceMessage(kCodeSetup, "bb", false);
    EXPECT_EQ(out.pieces.size(), 1u);  // the head, until it is reported gone
    EXPECT_TRUE(status.empty());
    for (int i = 0; i < 10 && link.Busy(); ++i) out.CompletePieces();
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(out.sent, BuildMessage(1, kCodeProgram, std::string(3000, 'a')) +
                            BuildMessage(1, kCodeSetup, "bb"));
    EXPECT_EQ(status, (std::vector<std::string>{"68% done", "100% done", "3000 data bytes sent",
                                                "100% done", "2 data bytes sent"}));
}

TEST_F(LinkTest, CancelEndsTheMessageWithItsTail) {
    out.deferDone = true;
    link.SendDeviceMessage(kCodeProgram, std::string(5000, 'a'), false);
    out.CompletePieces();  // head
    out.CompletePieces();  // first data piece
    link.Cancel();
    out.CompletePieces();  // second data piece was already on its way
    out.CompletePieces();  // tail
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(out.pieces, (std::vector<std::size_t>{5, 2048, 2048, 2}));
    EXPECT_EQ(out.sent.substr(out.sent.size() - 2), Bytes({0x00, 0xF7}));
    EXPECT_EQ(status.back(), "Sysx send aborted");

    // Cancelled after a piece failed: the user ended it, nothing more to
    // report than that.
    out.pieces.clear();
    status.clear();
    out.failPieceIndex = 2;
    link.SendDeviceMessage(kCodeProgram, std::string(5000, 'a'), false);
    out.CompletePieces();  // head
    out.CompletePieces();  // first data piece; the second fails at once
    link.Cancel();
    for (int i = 0; i < 3 && link.Busy(); ++i) out.CompletePieces();
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(status.back(), "Sysx send aborted");
    EXPECT_TRUE(bench.ui.boxes.empty());
}

// The device sees an ended message, and the user is told it did not go
// whole: a message with a gap must not pass for one sent (nor wait for a
// reply as if it were).
TEST_F(LinkTest, AFailingPieceStillSendsTheTailAndIsReported) {
    for (bool reply : {false, true}) {
        SCOPED_TRACE(reply ? "reply expected" : "no reply");
        out.sent.clear();
        out.pieces.clear();
        status.clear();
        bench.ui.clear();
        out.failPieceIndex = 2;
        link.SendDeviceMessage(kCodeProgram, std::string(5000, 'a'), reply);
        EXPECT_EQ(out.sent.size(), 5u + 2048 + 2);
        EXPECT_EQ(out.sent.substr(out.sent.size() - 2), std::string("\x00\xF7", 2));
        EXPECT_EQ(status, (std::vector<std::string>{"40% done", "Sysx send aborted"}));
        ASSERT_EQ(bench.ui.boxes.size(), 1u);
        EXPECT_EQ(bench.ui.last().caption, "Midi Out Error");
        EXPECT_EQ(bench.ui.last().text, out.GetErrorText(kCommError));
        EXPECT_FALSE(link.AwaitingReply());
        EXPECT_FALSE(link.Busy());
    }
}

TEST_F(LinkTest, OpenFailuresAreReportedAndNothingIsSent) {
    out.failOpen = kCommBadDevice;
    EXPECT_EQ(link.SendDeviceMessage(kCodeProgram, "x", false), kCommBadDevice);
    ASSERT_EQ(bench.ui.boxes.size(), 1u);
    EXPECT_EQ(bench.ui.last().caption, "Midi Out Error");
    EXPECT_EQ(bench.ui.last().text, out.GetErrorText(kCommBadDevice));
    out.failOpen = 0;
    bench.input->failOpen = kCommNoMemory;
    EXPECT_EQ(link.Request(nullptr, kCodeGetProgram, {}, true), kCommNoMemory);
    EXPECT_EQ(bench.ui.last().caption, "Midi In Error");
    EXPECT_TRUE(out.sent.empty());
    EXPECT_FALSE(link.Busy());
}

TEST_F(LinkTest, HighBytesAreRefusedOverMidiBeforeAnythingIsSent) {
    out.SetSevenBitOnly(true);
    EXPECT_NE(link.SendDeviceMessage(kCodeProgram, "caf\xE9", true), 0);
    EXPECT_EQ(bench.ui.last().text, kHighByteOverMidiText);
    EXPECT_TRUE(out.sent.empty());
    out.SetSevenBitOnly(false);
    EXPECT_EQ(link.SendDeviceMessage(kCodeProgram, "caf\xE9", false), 0);
    EXPECT_EQ(out.sent, BuildMessage(1, kCodeProgram, "caf\xE9"));
}

TEST_F(LinkTest, EmptyRawFileSendsNothing) {
    std::string path = (bench.folder / "empty.bin").string();
    std::ofstream(path).close();
    EXPECT_EQ(link.SendRawFile(path), 0);
    EXPECT_TRUE(out.sent.empty());
    EXPECT_EQ(status, std::vector<std::string>{"0 data bytes sent"});
    EXPECT_EQ(link.SendRawFile((bench.folder / "missing.bin").string()), -1);
}

TEST_F(LinkTest, RawFileGoesInKilobytePiecesWithoutHeadOrTail) {
    std::string path = (bench.folder / "dump.bin").string();
    std::string bytes = BuildMessage(1, kCodeSetup, std::string(2500, 'q'));
    std::ofstream(path, std::ios::binary) << bytes;
    link.SendRawFile(path);
    EXPECT_EQ(out.sent, bytes);
    EXPECT_EQ(out.pieces, (std::vector<std::size_t>{1024, 1024, 459}));
}

// "To file" keeps a message until its last piece and writes it whole; a
// FIFO or a folder chosen as the file is refused with the reason at once
// (it never blocks), and the next message goes to its own file again.
TEST_F(LinkTest, FileOutputWritesEachMessageWholeAndRefusesAFifo) {
    const std::string message = BuildMessage(1, kCodeSetup, std::string(2500, 'q'));
    const auto send = [&](FileOutput& file) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
        file.SendLong(bytes, 1000);
        EXPECT_TRUE(file.FileOpen());
        file.SendLong(bytes + 1000, message.size() - 1000);
        EXPECT_FALSE(file.FileOpen());
    };
    const std::string fifo = (bench.folder / "out.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (bench.folder / "folder.bin").string();
    std::filesystem::create_directory(folder);
    const std::string good = (bench.folder / "out.bin").string();
    FileOutput file;
    bench.ui.saveAnswers = {fifo, folder, good};
    send(file);
    send(file);
    ASSERT_EQ(bench.ui.boxes.size(), 2u);
    EXPECT_EQ(bench.ui.boxes[0].text, fifo);
    EXPECT_EQ(bench.ui.boxes[0].caption, "Cannot write to file");
    EXPECT_EQ(bench.ui.boxes[0].detail, "it is not a regular file");
    EXPECT_EQ(bench.ui.boxes[1].text, folder);
    EXPECT_EQ(bench.ui.boxes[1].detail, "it is a folder");
    send(file);
    EXPECT_EQ(bench.ui.boxes.size(), 2u);
    std::ifstream in(good, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), message);
}

TEST_F(LinkTest, ConfigurationNoticeWhenADriverIsMissing) {
    out.SetTypeName("MIDI");
    bench.input->SetDeviceNumber(-1);
    link.CheckConfiguration();
    EXPECT_EQ(bench.ui.last().text, "MIDI configuration may be necessary.");
    EXPECT_EQ(bench.ui.last().caption, "Communications");
    EXPECT_EQ(bench.input->DeviceNumber(), 0);
    bench.ui.clear();
    link.CheckConfiguration();
    EXPECT_TRUE(bench.ui.boxes.empty());
}

TEST_F(LinkTest, ThreeBlockMessage) {
    RecordingReceiver receiver;
    link.SetLinkReceiver(&receiver);
    std::vector<std::size_t> received;
    link.SetEventHandler([&](const LinkEvent& e) {
        if (e.kind == LinkEvent::kReceived) received.push_back(e.bytes);
    });
    std::string m = BuildMessage(1, kCodeText34, std::string(20, 't'));
    bench.input->Receive(m, 10);
    // The bytes received so far are told as they come (the status shows
    // them at most a few times a second); the end leaves no block number.
    EXPECT_EQ(status, (std::vector<std::string>{"Processing Message", "End of message"}));
    EXPECT_EQ(received, (std::vector<std::size_t>{10, 20, 27}));
    EXPECT_EQ(receiver.created, std::vector<int>{34});
    ASSERT_EQ(receiver.processed.size(), 1u);
    EXPECT_EQ(receiver.processed[0].second, m);
}

TEST_F(LinkTest, ForeignHeadIsCode99AndStrayBlocksAreIgnored) {
    RecordingReceiver receiver;
    link.SetLinkReceiver(&receiver);
    bench.input->Receive(Bytes({0x41, 0x42, 0xF7}), 0);  // no message in progress
    EXPECT_TRUE(receiver.created.empty());
    bench.input->Receive(Bytes({0xF0, 0x7D, 0x71, 0x01, 0x0A, 0x00, 0xF7}), 0);
    EXPECT_EQ(receiver.created, std::vector<int>{99});
}

TEST_F(LinkTest, BytesBeforeTheStartByteDoNotLoseTheMessage) {
    RecordingReceiver receiver;
    link.SetLinkReceiver(&receiver);
    std::string m = BuildMessage(1, kCodeAccepted, {});
    bench.input->Receive("junk" + m, 0);
    ASSERT_EQ(receiver.processed.size(), 1u);
    EXPECT_EQ(receiver.processed[0].second, m);
}

// An output with no input beside it (the file transport) cannot be
// answered: the request is written and nothing waits for a reply.
TEST_F(LinkTest, WithoutAnInputNoReplyIsAwaited) {
    auto o = std::make_unique<LoopbackOutput>();
    LoopbackOutput& written = *o;
    link.SetEndpoints(nullptr, std::move(o));
    RecordingTarget target;
    EXPECT_EQ(link.Request(&target, kCodeGetProgram, {}, true), 0);
    EXPECT_EQ(written.sent, Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0B, 0x00, 0xF7}));
    EXPECT_FALSE(link.AwaitingReply());
    EXPECT_EQ(status.back(), "0 data bytes sent");  // no payload
}

// A message written at once (a file output) has no endpoint event after
// it: the driver must hear of the deadline, or the wait never ends.
TEST_F(LinkTest, ArmingTheReplyDeadlineAsksTheDriverForService) {
    bool toldWhileAwaiting = false;
    link.SetWakeHandler([&] { toldWhileAwaiting = toldWhileAwaiting || link.AwaitingReply(); });
    RecordingTarget target;
    link.Request(&target, kCodeGetProgram, {}, true);
    ASSERT_TRUE(link.AwaitingReply());
    EXPECT_TRUE(toldWhileAwaiting);
    EXPECT_GE(link.ServiceDelayMs(), 0);
}

// After the reply time the target is kept (its window hears that its
// wait is over), but an answer that comes then is a late one: it opens a
// window of its own instead of replacing the one that asked.
TEST_F(LinkTest, ReplyTimeoutSaysSoOnceAndKeepsTheTarget) {
    SysexLink::Clock::time_point now{};
    link.SetClock([&] { return now; });
    KeepNotes();
    RecordingTarget target;
    link.Request(&target, kCodeGetProgram, {}, true);
    now += std::chrono::seconds(9);
    link.CheckReplyTimeout();
    EXPECT_EQ(status.back(), "Awaiting Reply..");
    now += std::chrono::seconds(2);
    link.CheckReplyTimeout();
    link.CheckReplyTimeout();
    EXPECT_EQ(std::count(status.begin(), status.end(), "No reply from the Vortan"), 1);
    bench.openPrograms = true;
    bench.input->Receive(BuildMessage(1, kCodeProgram, "late"), 0);
    ASSERT_EQ(target.replies.size(), 1u);
    EXPECT_FALSE(target.replies[0].hasReceiver);
    EXPECT_EQ(target.replies[0].standing, ReplyStanding::TimedOut);
    ASSERT_EQ(bench.arrived.size(), 1u);
    EXPECT_EQ(bench.arrived[0].first, "late");
    EXPECT_EQ(bench.arrived[0].second, ProgramArrival::Late);
    EXPECT_EQ(notes, std::vector<std::string>{"No reply from the Vortan"});

    // A long reply that started before the deadline was set (while the
    // request's tail was still on its way) is no silence, however long
    // the rest takes.
    status.clear();
    out.deferDone = true;
    link.Request(&target, kCodeGetProgram, {}, true);
    out.CompletePieces();  // the head; the tail goes
    const std::string reply = BuildMessage(1, kCodeProgram, std::string(3000, 'r'));
    bench.input->Receive(reply.substr(0, 1000), 0);
    out.CompletePieces();  // the tail: now the deadline runs
    out.deferDone = false;
    ASSERT_FALSE(link.Busy());
    now += std::chrono::seconds(60);
    link.CheckReplyTimeout();
    bench.input->Receive(reply.substr(1000), 0);
    EXPECT_EQ(std::count(status.begin(), status.end(), "No reply from the Vortan"), 0);
    ASSERT_EQ(target.replies.size(), 2u);
    EXPECT_EQ(target.replies[1].text, std::string(3000, 'r'));
    EXPECT_FALSE(link.AwaitingReply());

    // A timeout of 0 waits for good.
    status.clear();
    link.SetReplyTimeout(0);
    link.Request(&target, kCodeGetProgram, {}, true);
    now += std::chrono::hours(24);
    link.CheckReplyTimeout();
    EXPECT_EQ(std::count(status.begin(), status.end(), "No reply from the Vortan"), 0);
}

// Where a request stood when a message began decides whether the message
// can be its answer.
TEST_F(LinkTest, TheAnswerKnowsWhereItsRequestStood) {
    SysexLink::Clock::time_point now{};
    link.SetClock([&] { return now; });
    KeepNotes();
    const std::string answer = BuildMessage(1, kCodeProgram, "answer");
    RecordingTarget target;

    // Sent whole, then answered.
    link.Request(&target, kCodeGetProgram, {}, true);
    EXPECT_EQ(target.Standing(), ReplyStanding::Awaited);
    bench.input->Receive(answer, 0);
    ASSERT_EQ(target.replies.size(), 1u);
    EXPECT_EQ(target.replies.back().standing, ReplyStanding::Awaited);
    EXPECT_TRUE(target.replies.back().hasReceiver);

    // A message already on the line when the request went: its first
    // block came before the request, its end after.
    bench.input->Receive(answer.substr(0, 6), 0);
    link.Request(&target, kCodeGetProgram, {}, true);
    bench.input->Receive(answer.substr(6), 0);
    ASSERT_EQ(target.replies.size(), 2u);
    EXPECT_EQ(target.replies.back().standing, ReplyStanding::Queued);
    EXPECT_FALSE(target.replies.back().hasReceiver);

    // A cancelled send: the device's answer to the cut message is not the
    // answer its window waited for.
    out.deferDone = true;
    link.Request(&target, kCodeProgram, std::string(5000, 'a'), true);
    EXPECT_EQ(target.Standing(), ReplyStanding::Sending);
    link.Cancel();
    out.CompletePieces();
    out.CompletePieces();
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(target.Standing(), ReplyStanding::Abandoned);
    bench.input->Receive(answer, 0);
    ASSERT_EQ(target.replies.size(), 3u);
    EXPECT_EQ(target.replies.back().standing, ReplyStanding::Abandoned);
    EXPECT_FALSE(target.replies.back().hasReceiver);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().rfind("send cancelled after ", 0), 0u) << notes.back();

    // A wait ended by Cancel after the request went whole: the program
    // that comes then is nobody's answer.
    out.deferDone = false;
    link.Request(&target, kCodeGetProgram, {}, true);
    EXPECT_EQ(target.Standing(), ReplyStanding::Awaited);
    link.Cancel();
    EXPECT_EQ(target.Standing(), ReplyStanding::Abandoned);
    EXPECT_EQ(link.CurrentReplyTarget(), nullptr);
    bench.input->Receive(answer, 0);
    EXPECT_EQ(target.replies.size(), 3u);
    EXPECT_EQ(notes.back().rfind("receive cancelled after 0 bytes", 0), 0u) << notes.back();
}

// Broken and oversized messages are dropped, each said once, and the
// next message arrives whole.
TEST_F(LinkTest, FramingDropsBrokenAndOversizedMessages) {
    RecordingReceiver receiver;
    link.SetLinkReceiver(&receiver);
    std::vector<std::string> dropped;
    link.SetEventHandler([&](const LinkEvent& e) {
        if (e.kind == LinkEvent::kDropped) dropped.push_back(e.text);
    });
    const std::string good = BuildMessage(1, kCodeProgram, "PROGRAM");
    struct Case {
        const char* name;
        std::string before;
        const char* why;
    };
    const Case cases[] = {
        {"F0 inside an open message", Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0A}) + "HALF",
         "a new message began before its end"},
        {"a text past its limit",
         Bytes({0xF0, 0x7D, 0x70, 0x01, 0x22}) + std::string(kMaxSmallMessage, 'x') +
             Bytes({0x00, 0xF7}),
         "longer than the 65536 bytes"},
        {"a program past its limit",
         Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0A}) + std::string(kMaxProgramMessage, 'p'),
         "longer than the 60064 bytes"},
    };
    for (const Case& c : cases) {
        receiver.processed.clear();
        dropped.clear();
        // In pieces, as a line delivers them.
        const std::string stream = c.before + good;
        for (std::size_t at = 0; at < stream.size(); at += 4000)
            bench.input->Receive(stream.substr(at, 4000), 0);
        ASSERT_EQ(receiver.processed.size(), 1u) << c.name;
        EXPECT_EQ(receiver.processed[0].second, good) << c.name;
        ASSERT_EQ(dropped.size(), 1u) << c.name;
        EXPECT_NE(dropped[0].find(c.why), std::string::npos) << c.name << ": " << dropped[0];
    }
    EXPECT_EQ(link.DroppedCount(), 3u);
}

// The reply timeout counts from the last byte of a message in progress;
// bytes outside a message do not keep a request waiting, and no request
// outlives its largest answer's time on the wire.
TEST_F(LinkTest, ReplyTimeoutCountsOnlyBytesOfAMessage) {
    SysexLink::Clock::time_point now{};
    link.SetClock([&] { return now; });
    link.SetReplyTimeout(3);
    link.Request(nullptr, kCodeGetProgram, {}, true);
    // A stray byte every half second.
    for (int i = 0; i < 7; ++i) {
        now += std::chrono::milliseconds(500);
        bench.input->Receive("x", 0);
        link.CheckReplyTimeout();
    }
    EXPECT_TRUE(link.TimedOut());

    // A slow answer: each byte renews the wait.
    link.Request(nullptr, kCodeGetProgram, {}, true);
    const std::string answer = BuildMessage(1, kCodeProgram, std::string(20, 'p'));
    for (char c : answer.substr(0, answer.size() - 1)) {
        now += std::chrono::seconds(2);
        bench.input->Receive(std::string(1, c), 0);
        link.CheckReplyTimeout();
        ASSERT_FALSE(link.TimedOut());
    }
    // Its end byte lost: the request ends and the half message goes.
    now += std::chrono::seconds(4);
    link.CheckReplyTimeout();
    EXPECT_TRUE(link.TimedOut());
    EXPECT_EQ(link.State(), LinkState::Open);
}

TEST_F(LinkTest, ARequestEndsWhenTheLargestAnswerHadItsTime) {
    SysexLink::Clock::time_point now{};
    link.SetClock([&] { return now; });
    link.SetReplyTimeout(3);
    out.SetWireRate(1000);
    link.Request(nullptr, kCodeGetProgram, {}, true);
    bench.input->Receive(Bytes({0xF0, 0x7D, 0x70, 0x01, 0x0A}), 0);
    // Bytes keep coming, but never an end: the largest program (60 064
    // bytes) takes 60 s at 1000 bytes a second, plus the timeout.
    for (int i = 0; i < 62; ++i) {
        now += std::chrono::seconds(1);
        bench.input->Receive("p", 0);
        link.CheckReplyTimeout();
    }
    EXPECT_FALSE(link.TimedOut());
    now += std::chrono::seconds(2);
    bench.input->Receive("p", 0);
    link.CheckReplyTimeout();
    EXPECT_TRUE(link.TimedOut());
}

// A text the device sends on its own while a Get waits is shown, and the
// Get keeps waiting for its program (and its window).
TEST_F(LinkTest, ATextDuringARequestLeavesItWaiting) {
    SysexLink::Clock::time_point now{};
    link.SetClock([&] { return now; });
    link.SetReplyTimeout(3);
    RecordingTarget target;
    link.Request(&target, kCodeGetProgram, {}, true);
    now += std::chrono::seconds(2);
    bench.input->Receive(BuildMessage(1, kCodeText34, "hello"), 0);
    EXPECT_EQ(bench.texts, std::vector<std::string>{"hello"});
    EXPECT_TRUE(link.AwaitingReply());
    EXPECT_EQ(link.CurrentReplyTarget(), &target);
    now += std::chrono::seconds(2);
    link.CheckReplyTimeout();
    EXPECT_FALSE(link.TimedOut());
    bench.input->Receive(BuildMessage(1, kCodeProgram, "prog"), 0);
    ASSERT_EQ(target.replies.size(), 1u);
    EXPECT_EQ(target.replies[0].text, "prog");
}

TEST_F(LinkTest, ATargetThatDiesIsForgotten) {
    {
        RecordingTarget target;
        link.Request(&target, kCodeGetProgram, {}, true);
    }
    EXPECT_EQ(link.CurrentReplyTarget(), nullptr);
    bench.ui.saveAnswers.push_back(std::nullopt);
    bench.input->Receive(BuildMessage(1, kCodeProgram, "x"), 0);  // saved instead (cancelled)
    EXPECT_EQ(bench.ui.offeredPaths, std::vector<std::string>{"unknown.ndr"});
}

TEST_F(LinkTest, DisconnectClosesBoth) {
    link.Request(nullptr, kCodeGetProgram, {}, true);
    EXPECT_TRUE(out.IsOpen());
    EXPECT_EQ(link.Disconnect(), 0);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(bench.input->IsOpen());
}

TEST_F(LinkTest, ShortMessageOpensTheOutput) {
    EXPECT_EQ(link.SendShortMessage(0xB0, 0, 127), 0);
    EXPECT_EQ(out.sent, Bytes({0xB0, 0x00, 0x7F, 0x00}));
}
