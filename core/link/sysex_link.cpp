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

SysexLink::SysexLink() : m_Clock([] { return Clock::now(); }) {}

void SysexLink::Report(const CommDevice& device, int code) {
    if (!code) return;
    ReportCommError(device, code);
    Note("Error: " + device.ErrorCaption() + ": " + device.GetErrorText(code));
}

void SysexLink::SetStanding(Transfer& t, ReplyStanding standing) {
    if (t.setsTarget && t.target) t.target->m_Standing = standing;
}

SysexLink::~SysexLink() {
    SetTarget(nullptr);
    for (auto& t : m_Queue)
        if (t->target) t->target->m_WaitingOn = nullptr;
    CloseAll();
}

void SysexLink::SetEndpoints(std::unique_ptr<InputDevice> input,
                             std::unique_ptr<OutputDevice> output) {
    CloseAll();
    m_Queue.clear();
    m_Current.reset();
    m_Input = std::move(input);
    m_Output = std::move(output);
    auto sink = [this](const uint8_t* d, std::size_t n) { ReceiveBlock(d, n); };
    if (m_Input) m_Input->SetBlockHandler(sink);
    if (m_Output) {
        m_Output->SetBlockHandler(sink);
        m_Output->SetDoneHandler([this](std::size_t n, int code) { PieceDone(n, code); });
    }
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
        int percent = t.total ? int(uint64_t(t.sent) * 100 / t.total) : 100;
        if (percent != t.lastPercent) {
            t.lastPercent = percent;
            ui().setStatusText(std::to_string(percent) + kPercentDoneText);
        }
    }
    Pump();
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
            Note("Cancelled: " + std::to_string(t.sent) + " of " + std::to_string(t.total) +
                 " data bytes had gone");
    } else if (t.replyExpected) {
        SetStanding(t, ReplyStanding::Awaited);
        ui().setStatusText(kAwaitingReplyText);
        if (m_ReplyTimeout > 0) m_ReplyDeadline = m_Clock() + std::chrono::seconds(m_ReplyTimeout);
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
    return OpenEndpoints(true);
}

void SysexLink::Cancel() {
    if (m_Current) m_Current->cancelled = true;
    Pump();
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
    if (m_ReplyDeadline && m_BlockCounter < 0 && m_Clock() >= *m_ReplyDeadline) {
        m_ReplyDeadline.reset();
        // Only the status: over JACK a long answer is handed over whole at
        // its end, so "no reply" may be an answer still on its way. The
        // target is kept but no longer waits: an answer that comes later
        // is handed over as a late one, which its window does not take in
        // place of its program.
        if (m_ReplyTarget && m_ReplyTarget->m_Standing == ReplyStanding::Awaited)
            m_ReplyTarget->m_Standing = ReplyStanding::TimedOut;
        ui().setStatusText(kNoReplyText);
        Note(kNoReplyText);
    }
}

void SysexLink::ReceiveBlock(const uint8_t* data, std::size_t count) {
    std::string_view block(reinterpret_cast<const char*>(data), count);
    if (block.empty()) return;
    if (m_BlockCounter < 0) {
        // Bytes before a message's start byte (line noise, the rest of a
        // message whose start was lost) are skipped, so the message that
        // follows them in the same block is not lost.
        std::size_t start = block.find(char(kSysexStart));
        if (start == std::string_view::npos) return;
        block.remove_prefix(start);
    }
    if (uint8_t(block[0]) == kSysexStart) {
        ui().setStatusText(kProcessingMessageText);
        m_BlockCounter = 0;
        m_ReplyDeadline.reset();
    } else {
        m_BlockCounter += 1;
        ui().setStatusText(kBlockText + std::to_string(m_BlockCounter));
    }
    const bool last = uint8_t(block.back()) == kSysexEnd;
    if (last) ui().setStatusText(kEndOfMessageText);
    const int index = m_BlockCounter;
    if (last) m_BlockCounter = -1;
    OnMessage(block, index, last);
}

void SysexLink::OnMessage(std::string_view block, int index, bool last) {
    if (index == 0) {
        m_ReceiveCode = ReceivedCode(block);
        m_Receiver.reset();
        m_Incoming.clear();
        m_StartTarget = m_ReplyTarget;
        m_StartStanding = m_ReplyTarget ? m_ReplyTarget->m_Standing : ReplyStanding::Queued;
        if (m_LinkReceiver) m_Receiver = m_LinkReceiver->CreateReceiver(m_ReceiveCode, block);
    }
    if (m_Monitor) m_Incoming.append(block);
    if (m_Receiver) m_Receiver->Append(block);
    if (last) {
        if (m_Monitor) m_Monitor(false, m_Incoming);
        m_Incoming.clear();
        ReplyTarget* target = m_ReplyTarget;
        // A message that began before its target asked is not its answer.
        if (target)
            target->m_Answer = target == m_StartTarget ? m_StartStanding : ReplyStanding::Queued;
        m_StartTarget = nullptr;
        SetTarget(nullptr);
        std::unique_ptr<MessageReceiver> r = std::move(m_Receiver);
        if (m_LinkReceiver) m_LinkReceiver->ProcessReceived(target, std::move(r), m_ReceiveCode);
    }
}

}  // namespace morvelin
