#include "core/link/sysex_link.h"

#include <cstdio>

#include "core/io/regular_file.h"
#include "core/link/message_receiver.h"
#include "core/link/sysex_codec.h"
#include "core/ui/ui.h"

namespace morvelin {

ReplyTarget::~ReplyTarget() {
    if (m_WaitingOn) m_WaitingOn->ForgetTarget(this);
}

LinkReceiver::~LinkReceiver() = default;

std::size_t MaxMessageSize(int code) {
    switch (code) {
    case kCodeProgram:
    case kCodeProgramErrorsOnScreen: return kMaxProgramMessage;
    case kCodeDatabase:
    case kCodeUserFiles:
    case kCodeSetup:
    case kCodeCardImage:
    case kCodeProgramImage: return kMaxLargeMessage;
    default: return kMaxSmallMessage;
    }
}

bool IsUnaskedCode(int code) {
    return code == kCodeUserObject || code == kCodeText34 || code == kCodeText36 ||
           code == kCodeText38;
}

std::size_t MaxAnswerSize(int requestCode) {
    switch (requestCode) {
    case kCodeGetProgram: return kMaxProgramMessage;
    case kCodeGetDatabase:
    case kCodeGetUserFiles:
    case kCodeGetSetup: return kMaxLargeMessage;
    default: return kMaxSmallMessage;
    }
}

namespace {
constexpr std::size_t kPrefixKept = 16;

std::string SecondsText(double seconds) {
    const long s = long(seconds + 0.5);
    if (s >= 120) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s) + " s";
}

// The whole size of a guarded dump from its first bytes (head and the
// coded length): 0 while unknown.
std::size_t GuardedTotal(int code, std::string_view head) {
    if (code != kCodeUserFiles && code != kCodeSetup) return 0;
    if (head.size() < kHeadSize + 8) return 0;
    const auto length = NibbleDecode(head.substr(kHeadSize, 8));
    if (!length) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(length->data());
    const uint64_t l = uint64_t(b[0]) << 24 | uint64_t(b[1]) << 16 | uint64_t(b[2]) << 8 | b[3];
    return std::size_t(kHeadSize + 2 * (l + 5) + kTailSize);
}
}  // namespace

SysexLink::SysexLink() : m_Clock([] { return Clock::now(); }) {}

void SysexLink::Report(const CommDevice& device, int code) {
    if (!code) return;
    ReportCommError(device, code);
    Note("Error: " + device.ErrorCaption() + ": " + device.GetErrorText(code));
}

void SysexLink::SetStanding(Transfer& t, ReplyStanding standing) {
    if (t.setsTarget && t.target) t.target->m_Standing = standing;
}

void SysexLink::Abandon() {
    if (m_ReplyTarget && (m_ReplyTarget->m_Standing == ReplyStanding::Awaited ||
                          m_ReplyTarget->m_Standing == ReplyStanding::Sending))
        m_ReplyTarget->m_Standing = ReplyStanding::Abandoned;
}

void SysexLink::Note(const std::string& line) { Emit(LinkEvent::kNote, line); }

SysexLink::~SysexLink() {
    SetTarget(nullptr);
    for (auto& t : m_Queue)
        if (t->target) t->target->m_WaitingOn = nullptr;
    CloseAll();
    DetachEndpoints();
}

void SysexLink::DetachEndpoints() {
    // Endpoints that go tell nobody: the link may be going too.
    for (CommDevice* d :
         {static_cast<CommDevice*>(m_Input.get()), static_cast<CommDevice*>(m_Output.get())}) {
        if (!d) continue;
        d->SetBlockHandler(nullptr);
        d->SetWakeHandler(nullptr);
        d->SetFailureHandler(nullptr);
    }
    if (m_Output) m_Output->SetDoneHandler(nullptr);
    m_Input.reset();
    m_Output.reset();
}

void SysexLink::SetEndpoints(std::unique_ptr<InputDevice> input,
                             std::unique_ptr<OutputDevice> output) {
    CloseAll();
    m_Queue.clear();
    m_Current.reset();
    DetachEndpoints();
    m_Input = std::move(input);
    m_Output = std::move(output);
    auto sink = [this](const uint8_t* d, std::size_t n) { ReceiveBlock(d, n); };
    auto wake = [this] {
        SetState(State());
        if (m_Wake) m_Wake();
    };
    auto failed = [this](bool receiving, const std::string& reason) {
        OnFailure(receiving, reason);
    };
    for (CommDevice* d :
         {static_cast<CommDevice*>(m_Input.get()), static_cast<CommDevice*>(m_Output.get())}) {
        if (!d) continue;
        d->SetBlockHandler(sink);
        d->SetWakeHandler(wake);
        d->SetFailureHandler(failed);
    }
    if (m_Output) m_Output->SetDoneHandler([this](std::size_t n, int code) { PieceDone(n, code); });
    m_Failed = false;
    wake();
}

LinkState SysexLink::State() const {
    if (m_Failed) return LinkState::Failed;
    if (Busy()) return LinkState::Sending;
    if (m_BlockCounter >= 0) return LinkState::Receiving;
    if (m_Output && m_Output->IsOpen()) return LinkState::Open;
    return LinkState::Closed;
}

void SysexLink::SetState(LinkState state) {
    if (state == m_State) return;
    m_State = state;
    Emit(LinkEvent::kState);
}

void SysexLink::Emit(LinkEvent::Kind kind, std::string text, std::size_t bytes, std::size_t total,
                     std::string caption) {
    if (!m_Events) return;
    LinkEvent e;
    e.kind = kind;
    e.text = std::move(text);
    e.caption = std::move(caption);
    e.bytes = bytes;
    e.total = total;
    m_Events(e);
}

void SysexLink::OnFailure(bool receiving, const std::string& reason) {
    // The endpoint has closed itself: a message half received is lost, the
    // request waiting for it ends, and the box says which way failed.
    const char* caption = receiving ? kMidiInErrorCaption : kMidiOutErrorCaption;
    if (m_BlockCounter >= 0) DropMessage("the line failed during the message");
    m_ReplyDeadline.reset();
    m_ReplyCap.reset();
    Abandon();
    m_Failed = true;
    ui().setStatusText(reason);
    Emit(LinkEvent::kFailed, reason, 0, 0, caption);
    SetState(LinkState::Failed);
    messageBox(reason.substr(0, 255), caption, BoxIcon::Warning, BoxButtons::Ok);
}

std::vector<int> SysexLink::WaitFds() const {
    std::vector<int> fds;
    for (const CommDevice* d : {static_cast<const CommDevice*>(m_Input.get()),
                                static_cast<const CommDevice*>(m_Output.get())})
        if (d && d->WaitFd() >= 0) fds.push_back(d->WaitFd());
    return fds;
}

int SysexLink::ServiceDelayMs() const {
    int delay = -1;
    auto take = [&](int d) {
        if (d >= 0 && (delay < 0 || d < delay)) delay = d;
    };
    if (m_Input) take(m_Input->ServiceDelayMs());
    if (m_Output) take(m_Output->ServiceDelayMs());
    if (m_ReplyDeadline) take(100);
    return delay;
}

void SysexLink::Service() {
    if (m_Input) m_Input->Service();
    if (m_Output) m_Output->Service();
    CheckReplyTimeout();
    SetState(State());
}

void SysexLink::CheckConfiguration() {
    if (!m_Output) return;
    if (m_Output->DeviceNumber() == -1 || (m_Input && m_Input->DeviceNumber() == -1)) {
        messageBox(m_Output->TypeName() + kConfigurationNeededText, kCommunicationsCaption,
                   BoxIcon::Information, BoxButtons::Ok);
        m_Output->SetDeviceNumber(0);
        if (m_Input) m_Input->SetDeviceNumber(0);
    }
}

int SysexLink::SendDeviceMessage(int code, std::string_view payload, bool replyExpected) {
    auto t = std::make_unique<Transfer>();
    t->code = code;
    t->replyExpected = replyExpected;
    t->bytes = BuildMessage(m_Address, code, payload);
    t->payload = t->total = payload.size();
    return Enqueue(std::move(t));
}

int SysexLink::Request(ReplyTarget* target, int code, std::string_view payload,
                       bool replyExpected) {
    auto t = std::make_unique<Transfer>();
    t->code = code & 0xFF;
    t->replyExpected = replyExpected;
    t->setsTarget = true;
    t->target = target;
    t->bytes = BuildMessage(m_Address, t->code, payload);
    t->payload = t->total = payload.size();
    return Enqueue(std::move(t));
}

int SysexLink::SendRawFile(const std::string& path, std::string* reason) {
    FileRead file = ReadRegularFile(path, kMaxDumpFileBytes);
    if (!file.ok) {
        if (reason) *reason = file.reason;
        return -1;
    }
    auto t = std::make_unique<Transfer>();
    t->code = -1;
    t->bytes = std::move(file.data);
    t->payload = t->total = t->bytes.size();
    return Enqueue(std::move(t));
}

int SysexLink::Enqueue(std::unique_ptr<Transfer> t) {
    if (!m_Output) return kCommBadDevice;
    if (m_Output->SevenBitOnly()) {
        std::string_view body(t->bytes);
        if (t->code != -1) body = body.substr(1, body.size() - 2);
        if (HasHighByte(body)) {
            messageBox(kHighByteOverMidiText, kMidiOutErrorCaption, BoxIcon::Warning,
                       BoxButtons::Ok);
            return kCommNotSupported;
        }
    }
    if (t->target) t->target->m_WaitingOn = this;
    SetStanding(*t, ReplyStanding::Queued);
    if (m_Monitor) m_Monitor(true, t->bytes);
    const bool startsNow = !Busy();
    m_Queue.push_back(std::move(t));
    if (!startsNow) return kCommOk;
    m_LastBeginCode = kCommOk;
    Pump();
    return m_LastBeginCode;
}

int SysexLink::Begin(Transfer& t) {
    if (t.setsTarget) SetTarget(t.target);
    m_Failed = false;
    m_SendStarted = m_Clock();
    SetStanding(t, ReplyStanding::Abandoned);
    if (int code = OpenEndpoints(t.replyExpected)) return code;
    SetStanding(t, ReplyStanding::Sending);
    t.started = true;
    return kCommOk;
}

void SysexLink::Pump() {
    if (m_Pumping) return;
    m_Pumping = true;
    while (true) {
        if (!m_Current) {
            if (m_Queue.empty()) break;
            m_Current = std::move(m_Queue.front());
            m_Queue.pop_front();
            int code = Begin(*m_Current);
            if (code) {
                m_Current->failed = true;
                m_LastBeginCode = code;
                m_Current.reset();
                continue;
            }
        }
        Transfer& t = *m_Current;
        if (t.inFlight) break;
        const std::size_t size = t.bytes.size();
        const std::size_t head = t.code == -1 ? 0 : kHeadSize;
        const std::size_t tailStart = t.code == -1 ? size : size - kTailSize;
        if ((t.cancelled || t.failed) && t.next < tailStart) t.next = tailStart;
        if (t.next >= size) {
            Finish();
            continue;
        }
        std::size_t piece;
        bool isTail = false;
        if (t.next < head) {
            piece = head;
        } else if (t.next < tailStart) {
            std::size_t limit = std::size_t(m_PieceSize);
            if (t.code == -1) {
                // A file is read in pieces of 1024 bytes.
                std::size_t inChunk = kRawFilePieceSize - t.next % kRawFilePieceSize;
                limit = std::min(limit, inChunk);
            }
            piece = std::min(limit, tailStart - t.next);
        } else {
            piece = size - t.next;
            isTail = true;
        }
        t.inFlight = piece;
        t.inFlightIsTail = isTail;
        const std::size_t at = t.next;
        t.next += piece;
        int code = m_Output->SendLong(reinterpret_cast<const uint8_t*>(t.bytes.data()) + at, piece);
        if (code) {
            if (at < head) {
                // The head could not be sent: nothing more of this message goes.
                Report(*m_Output, code);
                m_LastBeginCode = code;
                t.next = size;
                t.started = false;
            }
            t.failed = true;
            if (!t.failCode) t.failCode = code;
            if (isTail) t.next = size;
            t.inFlight = 0;
        }
    }
    m_Pumping = false;
}

void SysexLink::PieceDone(std::size_t count, int code) {
    if (!m_Current || !m_Current->inFlight) return;
    Transfer& t = *m_Current;
    const std::size_t piece = t.inFlight;
    const bool isTail = t.inFlightIsTail;
    const std::size_t at = t.next - piece;
    t.inFlight = 0;
    const std::size_t head = t.code == -1 ? 0 : kHeadSize;
    if (code) {
        t.failed = true;
        if (!t.failCode) t.failCode = code;
        if (isTail || at < head) t.next = t.bytes.size();
        if (at < head) t.started = false;
    } else if (!isTail && at >= head) {
        t.sent += std::min(count, piece);
        ShowSendProgress(t);
    }
    Pump();
}

void SysexLink::ShowSendProgress(Transfer& t) {
    Emit(LinkEvent::kSent, {}, t.sent, t.total);
    int percent = t.total ? int(uint64_t(t.sent) * 100 / t.total) : 100;
    if (percent == t.lastPercent) return;
    t.lastPercent = percent;
    std::string text = std::to_string(percent) + kPercentDoneText;
    // The time left at the rate the bytes have gone so far.
    const double elapsed = std::chrono::duration<double>(m_Clock() - m_SendStarted).count();
    if (t.sent > 0 && t.sent < t.total && elapsed > 0.5)
        text += ", " + SecondsText(elapsed * double(t.total - t.sent) / double(t.sent)) + " left";
    ui().setStatusText(text);
}

void SysexLink::Finish() {
    Transfer& t = *m_Current;
    if (t.failed && t.started && !t.cancelled) {
        // A piece after the head could not be written: the device got a
        // message with a gap (its tail still went, so it is ended), which
        // must not pass for one sent.
        std::unique_ptr<Transfer> done = std::move(m_Current);
        SetStanding(*done, ReplyStanding::Abandoned);
        ui().setStatusText(kSendAbortedText);
        Report(*m_Output, done->failCode ? done->failCode : kCommError);
        return;
    }
    if (!t.started || t.cancelled) {
        SetStanding(t, ReplyStanding::Abandoned);
        ui().setStatusText(kSendAbortedText);
        if (t.cancelled)
            Emit(LinkEvent::kCancelled,
                 "send cancelled after " + std::to_string(t.sent) + " of " +
                     std::to_string(t.total) + " bytes",
                 t.sent, t.total);
    } else if (t.replyExpected && m_Input) {
        // Without an input (a file output) no answer can come: the message
        // is written, and waiting would only end in "no reply".
        SetStanding(t, ReplyStanding::Awaited);
        ui().setStatusText(kAwaitingReplyText);
        m_TimedOut = false;
        m_RequestCode = t.code;
        // A reply that began while the tail was still on its way is no
        // silence: a deadline armed now would outlive it and report "no
        // reply" long after it came.
        if (m_ReplyTimeout > 0 && m_BlockCounter < 0) {
            const auto now = m_Clock();
            m_ReplyDeadline = now + std::chrono::seconds(m_ReplyTimeout);
            // However often bytes come, no answer takes longer than the
            // largest one at the wire's rate.
            const int rate = m_Output->WireBytesPerSecond();
            m_ReplyCap.reset();
            if (rate > 0)
                m_ReplyCap = *m_ReplyDeadline + std::chrono::milliseconds(
                                                    int64_t(MaxAnswerSize(t.code)) * 1000 / rate);
            // The deadline is a new reason to be serviced: a message that
            // went out inside a user's command (a file output writes at
            // once) has no endpoint event after it to re-arm the timer.
            if (m_Wake) m_Wake();
        }
    } else {
        SetStanding(t, ReplyStanding::Awaited);
        ui().setStatusText(std::to_string(t.sent) + kDataBytesSentText);
    }
    m_Current.reset();
}

std::size_t SysexLink::BytesSent() const { return m_Current ? m_Current->sent : 0; }
std::size_t SysexLink::TransferTotal() const { return m_Current ? m_Current->total : 0; }

int SysexLink::OpenEndpoints(bool withInput) {
    if (!m_Output->IsOpen()) {
        int code = m_Output->Open();
        if (code) {
            Report(*m_Output, code);
            return code;
        }
    }
    if (withInput && m_Input && !m_Input->IsOpen()) {
        int code = m_Input->Open();
        if (code) {
            Report(*m_Input, code);
            return code;
        }
    }
    return kCommOk;
}

int SysexLink::Connect() {
    if (!m_Output) return kCommBadDevice;
    m_Failed = false;
    const int code = OpenEndpoints(true);
    SetState(State());
    return code;
}

void SysexLink::Cancel() {
    if (m_Current) {
        m_Current->cancelled = true;
        Pump();
        return;
    }
    // A receive: the message in progress is dropped and the request ends;
    // what the device still sends of it is skipped.
    if (m_BlockCounter >= 0 || m_ReplyDeadline) {
        // What came of the message in progress (the size of the last one
        // received is no part of it).
        const std::size_t got = m_BlockCounter >= 0 ? m_IncomingSize : 0;
        if (m_BlockCounter >= 0) DropMessage("cancelled", false);
        m_ReplyDeadline.reset();
        m_ReplyCap.reset();
        Abandon();
        SetTarget(nullptr);
        ui().setStatusText(kReceiveCancelledText);
        Emit(LinkEvent::kCancelled, "receive cancelled after " + std::to_string(got) + " bytes",
             got);
        SetState(State());
    }
}

int SysexLink::SendShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!m_Output) return kCommBadDevice;
    if (!m_Output->IsOpen()) {
        int code = m_Output->Open();
        if (code) {
            Report(*m_Output, code);
            return code;
        }
    }
    int code = m_Output->Send3(status, data1, data2);
    char line[64];
    std::snprintf(line, sizeof line, "Control change: %02X %02X %02X", unsigned(status),
                  unsigned(data1), unsigned(data2));
    Note(line);
    Report(*m_Output, code);
    return code;
}

int SysexLink::Disconnect() {
    if (m_Input && m_Input->IsOpen()) {
        int code = m_Input->Close();
        if (code) {
            Report(*m_Input, code);
            return code;
        }
    }
    if (m_Output && m_Output->IsOpen()) {
        int code = m_Output->Close();
        if (code) {
            Report(*m_Output, code);
            return code;
        }
    }
    m_Failed = false;
    SetState(State());
    return kCommOk;
}

void SysexLink::CloseAll() {
    if (m_Input && m_Input->IsOpen()) m_Input->Close();
    if (m_Output && m_Output->IsOpen()) m_Output->Close();
}

void SysexLink::SetTarget(ReplyTarget* target) {
    if (m_ReplyTarget && m_ReplyTarget != target) {
        bool stillQueued = false;
        for (auto& q : m_Queue)
            if (q->target == m_ReplyTarget) stillQueued = true;
        if (m_Current && m_Current->target == m_ReplyTarget) stillQueued = true;
        if (!stillQueued) m_ReplyTarget->m_WaitingOn = nullptr;
    }
    m_ReplyTarget = target;
    if (target) target->m_WaitingOn = this;
}

void SysexLink::ForgetTarget(ReplyTarget* target) {
    if (m_ReplyTarget == target) m_ReplyTarget = nullptr;
    if (m_StartTarget == target) m_StartTarget = nullptr;
    for (auto& q : m_Queue)
        if (q->target == target) q->target = nullptr;
    if (m_Current && m_Current->target == target) m_Current->target = nullptr;
}

void SysexLink::CheckReplyTimeout() {
    if (!m_ReplyDeadline) return;
    const auto now = m_Clock();
    if (now < *m_ReplyDeadline && !(m_ReplyCap && now >= *m_ReplyCap)) return;
    m_ReplyDeadline.reset();
    m_ReplyCap.reset();
    m_TimedOut = true;
    // A message that stopped coming (its end byte lost) is not an answer.
    if (m_BlockCounter >= 0) DropMessage("its end did not come");
    // The target is kept but no longer waits: an answer that comes later
    // is handed over as a late one, which its window does not take in
    // place of its program.
    if (m_ReplyTarget && m_ReplyTarget->m_Standing == ReplyStanding::Awaited)
        m_ReplyTarget->m_Standing = ReplyStanding::TimedOut;
    ui().setStatusText(kNoReplyText);
    Emit(LinkEvent::kTimedOut, kNoReplyText);
    SetState(State());
}

void SysexLink::DropMessage(const std::string& why, bool report) {
    const std::size_t size = m_IncomingSize;
    const int code = m_ReceiveCode;
    if (m_Receiver && !m_Receiver->Path().empty()) {
        // A message collected on disk (a database upload) leaves no part
        // of itself behind.
        const std::string path = m_Receiver->Path();
        m_Receiver->CloseFile();
        std::remove(path.c_str());
    }
    m_Receiver.reset();
    m_Incoming.clear();
    m_Head.clear();
    m_BlockCounter = -1;
    m_IncomingSize = 0;
    m_IncomingTotal = 0;
    m_Dropped += 1;
    if (!report) return;  // the caller says it in its own words
    const std::string text = "A message from the device was dropped (code " + std::to_string(code) +
                             ", " + std::to_string(size) + " bytes): " + why;
    Emit(LinkEvent::kDropped, text, size);
}

void SysexLink::NoteReceived(std::size_t count) {
    m_IncomingSize += count;
    Emit(LinkEvent::kReceived, {}, m_IncomingSize, m_IncomingTotal);
    const auto now = m_Clock();
    if (now - m_LastReceiveStatus < std::chrono::milliseconds(250)) return;
    m_LastReceiveStatus = now;
    std::string text = kReceivingText + std::to_string(m_IncomingSize) + " bytes";
    const double elapsed = std::chrono::duration<double>(now - m_ReceiveStarted).count();
    if (elapsed > 0.5) {
        const double rate = double(m_IncomingSize) / elapsed;
        text += ", " + std::to_string(long(rate)) + " bytes/s";
        if (m_IncomingTotal > m_IncomingSize && rate > 0)
            text += ", " + std::to_string(m_IncomingSize * 100 / m_IncomingTotal) + "%, " +
                    SecondsText(double(m_IncomingTotal - m_IncomingSize) / rate) + " left";
    }
    ui().setStatusText(text);
}

void SysexLink::ReceiveBlock(const uint8_t* data, std::size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), count);
    while (!rest.empty()) {
        if (m_BlockCounter < 0) {
            // Bytes outside a message (line noise, the rest of a message
            // whose start was lost or that was dropped) are skipped; they
            // keep no request waiting.
            const std::size_t start = rest.find(char(kSysexStart));
            if (start == std::string_view::npos) return;
            rest.remove_prefix(start);
            m_BlockCounter = 0;
            m_Head.clear();
            m_Prefix.clear();
            m_IncomingSize = 0;
            m_IncomingTotal = 0;
            m_ReceiveStarted = m_LastReceiveStatus = m_Clock();
            ui().setStatusText(kProcessingMessageText);
            SetState(LinkState::Receiving);
        }
        // This message's bytes: up to its end, or up to an F0 that starts
        // the next one (the first byte is this message's own F0).
        const std::size_t from = m_IncomingSize == 0 && m_Head.empty() ? 1 : 0;
        const std::size_t stop = rest.find_first_of(std::string_view("\xF0\xF7", 2), from);
        if (stop != std::string_view::npos && uint8_t(rest[stop]) == kSysexStart) {
            FeedMessage(rest.substr(0, stop), false);
            if (m_BlockCounter >= 0) DropMessage("a new message began before its end");
            rest.remove_prefix(stop);
            continue;
        }
        const std::size_t n = stop == std::string_view::npos ? rest.size() : stop + 1;
        FeedMessage(rest.substr(0, n), stop != std::string_view::npos);
        rest.remove_prefix(n);
    }
}

void SysexLink::FeedMessage(std::string_view part, bool last) {
    if (part.empty() && !last) return;
    // Bytes of a message keep a request waiting for them.
    if (m_ReplyDeadline && m_ReplyTimeout > 0)
        m_ReplyDeadline = m_Clock() + std::chrono::seconds(m_ReplyTimeout);
    if (m_BlockCounter == 0 && m_Receiver == nullptr && m_IncomingSize == 0) {
        // The head is gathered until it holds the code, so the receiver
        // is chosen from a whole head however the bytes were cut.
        m_Head.append(part);
        if (m_Head.size() < kHeadSize && !last) return;
        m_ReceiveCode = ReceivedCode(m_Head);
        m_IncomingLimit = MaxMessageSize(m_ReceiveCode);
        part = m_Head;
    }
    if (m_IncomingSize + part.size() > m_IncomingLimit) {
        m_IncomingSize += part.size();
        DropMessage("it is longer than the " + std::to_string(m_IncomingLimit) +
                    " bytes such a message may have");
        return;
    }
    const std::string block(part);
    m_Head.clear();
    if (m_Prefix.size() < kPrefixKept) {
        m_Prefix.append(block.substr(0, kPrefixKept - m_Prefix.size()));
        if (m_IncomingTotal == 0) m_IncomingTotal = GuardedTotal(m_ReceiveCode, m_Prefix);
    }
    NoteReceived(block.size());
    const int index = m_BlockCounter;
    m_BlockCounter += 1;
    if (last) {
        ui().setStatusText(kEndOfMessageText);
        m_BlockCounter = -1;
    }
    OnMessage(block, index, last);
    if (last) SetState(State());
}

void SysexLink::OnMessage(std::string_view block, int index, bool last) {
    if (index == 0) {
        m_Receiver.reset();
        m_Incoming.clear();
        m_StartTarget = m_ReplyTarget;
        m_StartStanding = m_ReplyTarget ? m_ReplyTarget->m_Standing : ReplyStanding::Queued;
        // The request's tail is on its way: the device may have all of it
        // before the output says so (a fast device, a slow output), so
        // what begins now can be its answer.
        if (m_StartStanding == ReplyStanding::Sending && m_Current &&
            m_Current->target == m_ReplyTarget && m_Current->inFlight && m_Current->inFlightIsTail)
            m_StartStanding = ReplyStanding::Awaited;
        if (m_LinkReceiver) m_Receiver = m_LinkReceiver->CreateReceiver(m_ReceiveCode, block);
    }
    if (m_Monitor) m_Incoming.append(block);
    if (m_Receiver) m_Receiver->Append(block);
    if (last) {
        if (m_Monitor) m_Monitor(false, m_Incoming);
        m_Incoming.clear();
        // A text or a user-object change is never an answer: the device
        // sends them on its own, so the request waiting keeps waiting (its
        // time counted again) and keeps its window.
        ReplyTarget* target = nullptr;
        if (IsUnaskedCode(m_ReceiveCode)) {
            if (m_ReplyDeadline && m_ReplyTimeout > 0)
                m_ReplyDeadline = m_Clock() + std::chrono::seconds(m_ReplyTimeout);
        } else {
            m_ReplyDeadline.reset();
            m_ReplyCap.reset();
            target = m_ReplyTarget;
            // A message that began before its target asked is not its answer.
            if (target)
                target->m_Answer =
                    target == m_StartTarget ? m_StartStanding : ReplyStanding::Queued;
            SetTarget(nullptr);
        }
        m_StartTarget = nullptr;
        std::unique_ptr<MessageReceiver> r = std::move(m_Receiver);
        if (m_LinkReceiver) m_LinkReceiver->ProcessReceived(target, std::move(r), m_ReceiveCode);
    }
}

}  // namespace morvelin
