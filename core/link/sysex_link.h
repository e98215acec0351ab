// The device link: owns the endpoints of the chosen transport, sends
// device messages in pieces with progress in the status bar, collects
// incoming messages block by block and hands each complete one to the
// receiver role of the main frame, which routes a reply to the window
// that asked for it.
//
// The link never blocks and never runs the event loop itself. A message
// becomes a transfer in a queue; its pieces (head, data pieces of the
// piece size, tail) go to the output one at a time, the next when the
// output reports the previous one gone, so the percentages follow the
// bytes actually handed to the wire. A transfer started while another is
// on its way waits its turn instead of interleaving with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/comm_device.h"

namespace morvelin {

// The largest dump file sent. A dump is far smaller; a larger file is
// refused before any of it is read.
inline constexpr std::uint64_t kMaxDumpFileBytes = 64ull * 1024 * 1024;

class MessageReceiver;
class SysexLink;

inline constexpr const char* kAwaitingReplyText = "Awaiting Reply..";
inline constexpr const char* kDataBytesSentText = " data bytes sent";
inline constexpr const char* kPercentDoneText = "% done";
inline constexpr const char* kSendAbortedText = "Sysx send aborted";
inline constexpr const char* kProcessingMessageText = "Processing Message";
inline constexpr const char* kReceivingText = "Receiving: ";
inline constexpr const char* kReceiveCancelledText = "Receive cancelled";
inline constexpr const char* kEndOfMessageText = "End of message";
inline constexpr const char* kNoReplyText = "No reply from the Vortan";
inline constexpr const char* kCommunicationsCaption = "Communications";
inline constexpr const char* kConfigurationNeededText = " configuration may be necessary.";
inline constexpr const char* kHighByteOverMidiText =
    "This message holds a byte of 128 or more, which cannot travel inside a MIDI "
    "system-exclusive message. Nothing was sent.";

// The largest messages the device may send, head and tail included: a
// program (its text at most 60 000 bytes), a text or an error report (a
// window shows 32 767 characters; the device may send up to 64 KB), the
// module database (the largest description read, 64 MB) and the dumps
// (user files, setup, images: 64 MB, the largest file that can be sent
// back). A message that grows past its limit is dropped.
inline constexpr std::size_t kMaxProgramMessage = 60000 + 64;
inline constexpr std::size_t kMaxSmallMessage = 64 * 1024;
inline constexpr std::size_t kMaxLargeMessage = 64u * 1024 * 1024;
// The largest message of `code`.
std::size_t MaxMessageSize(int code);
// Messages the device sends on its own, never as an answer (texts, user
// objects): they leave a request waiting.
bool IsUnaskedCode(int code);
// The largest answer to a request of `code`.
std::size_t MaxAnswerSize(int requestCode);

inline constexpr int kDefaultPieceSize = 2048;
inline constexpr int kRawFilePieceSize = 1024;
inline constexpr int kDefaultReplyTimeout = 10;

// Transports ([Drivers] CommName).
inline constexpr int kTransportNone = -1;
inline constexpr int kTransportMidi = 0;
inline constexpr int kTransportSerial = 1;
inline constexpr int kTransportFile = 2;

// Where a request stood for its target when a message began to arrive.
// Only a message that began while the request was Awaited can be its
// answer; the others were late (the wait had ended: the reply time ran
// out, or the request was cancelled or failed on its way) or were already
// on the line before the request was all sent.
enum class ReplyStanding {
    Queued,     // the request waits behind another transfer
    Sending,    // its bytes are on their way
    Awaited,    // it went out whole and its answer is awaited
    TimedOut,   // the reply time ran out before anything arrived
    Abandoned,  // cancelled, or it could not be sent whole
};

// A window that asked for a reply. It receives the next complete incoming
// message (code and the receiver positioned after the head, or none) and
// owns the receiver from then on. A target that dies while waiting is
// forgotten by the link.
class ReplyTarget {
public:
    virtual ~ReplyTarget();
    virtual void OnDeviceReply(int code, std::unique_ptr<MessageReceiver> receiver) = 0;
    // Whether a program (8, 10) may go to this target as the answer it
    // waits for; when not, the frame handles it as one nobody asked for.
    virtual bool TakesProgram() const { return false; }
    // Where the request stood when the message now being handed over
    // began; Queued when it began before this target asked at all.
    ReplyStanding AnswerStanding() const { return m_Answer; }
    // Where the request stands now.
    ReplyStanding Standing() const { return m_Standing; }

private:
    friend class SysexLink;
    SysexLink* m_WaitingOn = nullptr;
    ReplyStanding m_Standing = ReplyStanding::Queued;
    ReplyStanding m_Answer = ReplyStanding::Queued;
};

// The main frame's receiver role.
class LinkReceiver {
public:
    virtual ~LinkReceiver();
    // Acts on the first block of a message and chooses how the rest is
    // collected (none: the frame has already acted).
    virtual std::unique_ptr<MessageReceiver> CreateReceiver(int code, std::string_view block) = 0;
    // Acts on the complete message.
    virtual void ProcessReceived(ReplyTarget* target, std::unique_ptr<MessageReceiver> receiver,
                                 int code) = 0;
};

// What the link tells a window that shows its state: every change of
// state, bytes that went and came, and what went wrong.
struct LinkEvent {
    enum Kind {
        kState,      // State() changed
        kSent,       // `bytes`: payload bytes gone of the transfer on its way (of `total`)
        kReceived,   // `bytes`: bytes of the message being received so far (`total` when known)
        kDropped,    // a received message was dropped; `text` says why, `bytes` its size
        kFailed,     // the line failed; `text` the reason, `caption` its box's caption
        kTimedOut,   // no answer came in time
        kCancelled,  // a send (`bytes` payload bytes had gone) or a receive was cancelled
        kNote,       // `text`: a line for the record (an error reported, a control change sent)
    };
    Kind kind = kState;
    std::string text;
    std::string caption;
    std::size_t bytes = 0;
    std::size_t total = 0;
};

enum class LinkState { Closed, Open, Sending, Receiving, Failed };

class SysexLink {
public:
    using Clock = std::chrono::steady_clock;

    SysexLink();
    ~SysexLink();
    SysexLink(const SysexLink&) = delete;
    SysexLink& operator=(const SysexLink&) = delete;

    // Replaces both endpoints (the old ones are closed and deleted, and
    // every queued transfer is dropped). `input` may be none (To file).
    void SetEndpoints(std::unique_ptr<InputDevice> input, std::unique_ptr<OutputDevice> output);
    OutputDevice* Output() const { return m_Output.get(); }
    InputDevice* Input() const { return m_Input.get(); }
    // The information box when a configured driver was not found; both
    // device numbers then become 0.
    void CheckConfiguration();

    void SetLinkReceiver(LinkReceiver* receiver) { m_LinkReceiver = receiver; }
    // [Midi] SendBufferSize; 0 or less takes the default.
    void SetPieceSize(int size) { m_PieceSize = size > 0 ? size : kDefaultPieceSize; }
    int PieceSize() const { return m_PieceSize; }
    void SetAddress(uint8_t address) { m_Address = address; }
    uint8_t Address() const { return m_Address; }
    // Seconds; 0 or less: never.
    void SetReplyTimeout(int seconds) { m_ReplyTimeout = seconds; }
    void SetClock(std::function<Clock::time_point()> clock) { m_Clock = std::move(clock); }

    // A device message; the result is the first failure of opening the
    // endpoints or sending the head when the transfer starts at once, 0
    // when it was queued behind another. A payload with a byte of 0x80 or
    // above is refused over MIDI with a box, before anything is sent.
    int SendDeviceMessage(int code, std::string_view payload, bool replyExpected);
    // The same, and `target` (or none) receives the next complete message.
    int Request(ReplyTarget* target, int code, std::string_view payload, bool replyExpected);
    // A file sent byte for byte, without head or tail. -1 when it cannot
    // be read (only a regular file of at most kMaxDumpFileBytes is);
    // `reason`, when given, then says why.
    int SendRawFile(const std::string& path, std::string* reason = nullptr);
    int SendShortMessage(uint8_t status, uint8_t data1, uint8_t data2);
    // Ends the transfer on its way: no more data pieces, the tail still
    // goes out (so the device sees a whole message), "Sysx send aborted".
    // With nothing on its way, ends a receive: the message coming in is
    // dropped (the rest of it skipped), the request waiting ends, "Receive
    // cancelled".
    void Cancel();
    // Closes the input, then the output; a failure is reported and ends it.
    int Disconnect();
    // Closes both endpoints without reporting (exit, change of transport).
    void CloseAll();

    // A transfer is on its way or waiting.
    bool Busy() const { return m_Current != nullptr || !m_Queue.empty(); }
    // Cancel has something to end: a transfer, a message coming in, or a
    // request waiting for its answer.
    bool Cancellable() const {
        return Busy() || m_BlockCounter >= 0 || m_ReplyDeadline.has_value();
    }
    // Payload bytes and total of the transfer on its way.
    std::size_t BytesSent() const;

    // The receive step, for every run of bytes an endpoint delivers (cut
    // anywhere). A message starts at F0 and ends at F7; bytes outside a
    // message are skipped; an F0 inside an open message drops the open
    // one and starts anew; a message that grows past the largest of its
    // code is dropped. Each drop is reported (kDropped).
    void ReceiveBlock(const uint8_t* data, std::size_t count);
    // Ends a request whose answer did not come: the reply timeout counts
    // from the request's end and from the last byte of a message in
    // progress (stray bytes outside a message do not count), and a
    // request also ends when the largest answer's time on the wire has
    // passed. Shows "No reply from the Vortan" once; the reply target is
    // kept, and a late answer reaches it marked TimedOut.
    void CheckReplyTimeout();
    bool AwaitingReply() const { return m_ReplyDeadline.has_value(); }
    // The last request ended without its answer.
    bool TimedOut() const { return m_TimedOut; }

    // The event loop's part (see CommDevice): the descriptors to watch,
    // the milliseconds until Service is wanted anyway (-1: not), and the
    // service of both endpoints and of the reply timeout.
    std::vector<int> WaitFds() const;
    int ServiceDelayMs() const;
    void Service();
    // Told when WaitFds or ServiceDelayMs may answer differently.
    void SetWakeHandler(std::function<void()> h) { m_Wake = std::move(h); }

    LinkState State() const;
    using EventHandler = std::function<void(const LinkEvent&)>;
    void SetEventHandler(EventHandler h) { m_Events = std::move(h); }
    // Messages dropped since the link was made.
    std::size_t DroppedCount() const { return m_Dropped; }
    // Gives up waiting for a reply without a word (a test that has
    // finished waiting on its own).
    void StopAwaiting() {
        m_ReplyDeadline.reset();
        m_ReplyCap.reset();
    }

    ReplyTarget* CurrentReplyTarget() const { return m_ReplyTarget; }
    void ForgetTarget(ReplyTarget* target);

    // Told about every message sent (when it starts) and received (when it
    // is complete): direction, and the bytes (head to tail).
    using MonitorHandler = std::function<void(bool outgoing, std::string_view bytes)>;
    void SetMonitor(MonitorHandler h) { m_Monitor = std::move(h); }
    // A line for the record that is no other event (kNote).
    void Note(const std::string& line);
    // A message is being received (its first block came, its last not
    // yet).
    bool Receiving() const { return m_BlockCounter >= 0; }
    // Bytes gone and the total of the transfer on its way (0, 0: none).
    std::size_t TransferTotal() const;
    // Opens the output, and the input when there is one; a failure is
    // reported and returned.
    int Connect();

private:
    struct Transfer {
        int code = 0;  // -1: a raw file
        bool replyExpected = false;
        bool setsTarget = false;
        ReplyTarget* target = nullptr;
        std::string bytes;        // head, payload and tail
        std::size_t payload = 0;  // payload bytes
        std::size_t total = 0;    // the figure percentages are taken of
        std::size_t next = 0;     // offset of the next piece
        std::size_t sent = 0;     // payload bytes gone out
        int lastPercent = 0;
        bool cancelled = false;
        bool failed = false;
        int failCode = 0;  // the output's error of the piece that failed
        bool started = false;
        std::size_t inFlight = 0;  // size of the piece on its way (0: none)
        bool inFlightIsTail = false;
    };

    int Enqueue(std::unique_ptr<Transfer> t);
    int Begin(Transfer& t);
    void Pump();
    void PieceDone(std::size_t count, int code);
    void Finish();
    void SetTarget(ReplyTarget* target);
    void DetachEndpoints();
    void SetStanding(Transfer& t, ReplyStanding standing);
    // The request waiting for its answer ends without it (a cancel, a
    // failed line): an answer that comes later is not its answer.
    void Abandon();
    // Opens the output, and the input too when asked; a failure is
    // reported and returned.
    int OpenEndpoints(bool withInput);
    // The error report of an endpoint, and its line in the notes.
    void Report(const CommDevice& device, int code);
    void OnMessage(std::string_view block, int index, bool last);
    void Emit(LinkEvent::Kind kind, std::string text = {}, std::size_t bytes = 0,
              std::size_t total = 0, std::string caption = {});
    void SetState(LinkState state);
    void OnFailure(bool receiving, const std::string& reason);
    void FeedMessage(std::string_view part, bool last);
    void DropMessage(const std::string& why, bool report = true);
    void NoteReceived(std::size_t count);
    void ShowSendProgress(Transfer& t);

    std::unique_ptr<InputDevice> m_Input;
    std::unique_ptr<OutputDevice> m_Output;
    LinkReceiver* m_LinkReceiver = nullptr;
    int m_PieceSize = kDefaultPieceSize;
    uint8_t m_Address = 1;
    int m_ReplyTimeout = kDefaultReplyTimeout;
    std::function<Clock::time_point()> m_Clock;
    std::optional<Clock::time_point> m_ReplyDeadline;
    std::optional<Clock::time_point> m_ReplyCap;  // the largest answer's time has passed
    int m_RequestCode = -1;                       // of the request awaiting its answer
    bool m_TimedOut = false;
    std::function<void()> m_Wake;
    EventHandler m_Events;
    LinkState m_State = LinkState::Closed;
    bool m_Failed = false;
    std::size_t m_Dropped = 0;
    // Receiving: the head of a message until it has its five bytes, the
    // size so far and its limit.
    std::string m_Head;
    std::string m_Prefix;  // the first bytes of the message, for its size
    std::size_t m_IncomingSize = 0;
    std::size_t m_IncomingLimit = 0;
    std::size_t m_IncomingTotal = 0;  // the whole size when its head says it (0: unknown)
    Clock::time_point m_ReceiveStarted{};
    Clock::time_point m_LastReceiveStatus{};
    Clock::time_point m_SendStarted{};

    std::deque<std::unique_ptr<Transfer>> m_Queue;
    std::unique_ptr<Transfer> m_Current;
    bool m_Pumping = false;
    int m_LastBeginCode = 0;

    int m_BlockCounter = -1;
    int m_ReceiveCode = 0;
    std::unique_ptr<MessageReceiver> m_Receiver;
    std::string m_Incoming;  // the message being received, for the monitor
    ReplyTarget* m_ReplyTarget = nullptr;
    // The reply target when the message in progress began, and where its
    // request stood then.
    ReplyTarget* m_StartTarget = nullptr;
    ReplyStanding m_StartStanding = ReplyStanding::Queued;
    MonitorHandler m_Monitor;
};

}  // namespace morvelin
