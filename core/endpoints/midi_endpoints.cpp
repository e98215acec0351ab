#include "core/endpoints/midi_endpoints.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>

#include "core/endpoints/jack_session.h"
#include "core/link/sysex_codec.h"

namespace morvelin {

namespace {
void Quiet(RtMidi& client, std::string& error) {
    client.setErrorCallback([](RtMidiError::Type, const std::string& text,
                               void* user) { *static_cast<std::string*>(user) = text; },
                            &error);
}

// The reason a port of `what` ("input", "output") named `port` is not
// there, in one line.
std::string NoPortText(const char* what, const std::string& port, MidiApi api) {
    return std::string("there is no ") + MidiApiName(api) + " MIDI " + what + " port \"" + port +
           "\"";
}

constexpr int kInputPollMs = 10;

// The port a choice names among the ports there are: false, with the
// reason in `error`, when there is none (JACK not running, or no port of
// that name, the ports listed where names are matched loosely).
bool ChosenPort(const MidiPortList& ports, bool input, const MidiPortChoice& choice,
                int deviceNumber, std::string& name, std::string& error) {
    const std::vector<std::string> names = ports.Names(input);
    if (deviceNumber < 0 || std::size_t(deviceNumber) >= names.size()) {
        std::string reason;
        if (choice.api == MidiApi::Jack && !JackSession::Get().Open(&reason))
            error = reason;
        else
            error = NoPortText(input ? "input" : "output", choice.port, choice.api) +
                    (choice.loose ? "; the ports are:\n" + PortListText(names) : "");
        return false;
    }
    name = names[std::size_t(deviceNumber)];
    return true;
}
}  // namespace

// ---- input ----

MidiIn::MidiIn(MidiPortChoice choice, const MidiPortList& ports, std::size_t blockSize)
    : m_Choice(std::move(choice)), m_Ports(ports), m_BlockSize(blockSize ? blockSize : 8192) {
    m_DeviceNumber = m_Choice.ownOnly ? 0 : ports.Find(true, m_Choice.port, m_Choice.loose);
    // The port is made with the endpoint, so the first message only
    // connects it and the event loop is not held up by JACK's graph.
    if (m_Choice.api == MidiApi::Jack && &ports == &SystemMidiPorts("JACK"))
        JackSession::Get().Prepare(m_Choice.ownName, false);
}

MidiIn::~MidiIn() { Close(); }

int MidiIn::Open() {
    Close();
    m_Error.clear();
    m_Received = 0;
    std::string source;
    if (!m_Choice.ownOnly && !ChosenPort(m_Ports, true, m_Choice, m_DeviceNumber, source, m_Error))
        return kCommBadDevice;
    if (m_Choice.api == MidiApi::Jack) {
        if (!JackSession::Get().OpenInput(m_Choice.ownName, source, &m_Error))
            return kCommBadDevice;
        m_Jack = true;
        m_PortName = m_Choice.ownOnly ? JackSession::Get().OwnPortName(false) : source;
    } else {
        try {
            m_Alsa = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, MidiClientName());
            Quiet(*m_Alsa, m_Error);
            // Room for a large dump where the back end has a buffer to size.
            m_Alsa->setBufferSize(65536, 4);
            m_Alsa->setCallback(
                [](double, std::vector<unsigned char>* message, void* user) {
                    static_cast<MidiIn*>(user)->Queue(message->data(), message->size());
                },
                this);
            // System-exclusive messages are what we want; timing and sensing not.
            m_Alsa->ignoreTypes(false, true, true);
            if (m_Choice.ownOnly)
                m_Alsa->openVirtualPort(m_Choice.ownName);
            else
                m_Alsa->openPort(unsigned(m_DeviceNumber), m_Choice.ownName);
        } catch (const RtMidiError& e) {
            m_Error = e.getMessage();
        }
        if (!m_Error.empty() || !m_Alsa) {
            m_Alsa.reset();
            return kCommBadDevice;
        }
        m_PortName = source.empty() ? m_Choice.ownName : source;
    }
    m_Open = true;
    Wake();
    return kCommOk;
}

int MidiIn::Close() {
    if (m_Alsa) {
        m_Alsa->cancelCallback();
        m_Alsa->closePort();
        m_Alsa.reset();
    }
    if (m_Jack) JackSession::Get().CloseInput();
    m_Jack = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queued.clear();
    }
    m_Open = false;
    Wake();
    return kCommOk;
}

std::string MidiIn::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

uint64_t MidiIn::Overrun() const { return m_Jack ? JackSession::Get().Overrun() : 0; }

int MidiIn::ServiceDelayMs() const { return m_Open ? kInputPollMs : -1; }

void MidiIn::Queue(const unsigned char* data, std::size_t count) {
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (data[i] < 0xF8) bytes += char(data[i]);  // real-time bytes are not data
    if (bytes.empty()) return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queued.push_back(std::move(bytes));
}

void MidiIn::Deliver(const std::string& bytes) {
    m_Received += bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += m_BlockSize)
        DeliverBlock(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                     std::min(m_BlockSize, bytes.size() - at));
}

void MidiIn::Service() {
    if (!m_Open) return;
    if (m_Jack) {
        JackSession& jack = JackSession::Get();
        std::string bytes;
        uint8_t buf[4096];
        while (std::size_t n = jack.Read(buf, sizeof buf))
            bytes.append(reinterpret_cast<char*>(buf), n);
        if (!bytes.empty()) Deliver(bytes);
        if (jack.Lost() && m_Open) {
            Close();
            ReportFailure(true, "the JACK server has gone");
        }
        return;
    }
    std::vector<std::string> messages;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        messages.swap(m_Queued);
    }
    for (const std::string& m : messages) Deliver(m);
}

// ---- output ----

MidiOut::MidiOut(MidiPortChoice choice, const MidiPortList& ports)
    : m_Choice(std::move(choice)), m_Ports(ports) {
    m_DeviceNumber = m_Choice.ownOnly ? 0 : ports.Find(false, m_Choice.port, m_Choice.loose);
    if (m_Choice.api == MidiApi::Jack && &ports == &SystemMidiPorts("JACK"))
        JackSession::Get().Prepare(m_Choice.ownName, true);
}

MidiOut::~MidiOut() { Close(); }

int MidiOut::Open() {
    Close();
    m_Error.clear();
    std::string destination;
    if (!m_Choice.ownOnly &&
        !ChosenPort(m_Ports, false, m_Choice, m_DeviceNumber, destination, m_Error))
        return kCommBadDevice;
    if (m_Choice.api == MidiApi::Jack) {
        // RtMidi's JACK output drops what a cycle cannot carry: the
        // program's own client sends.
        if (!JackSession::Get().OpenOutput(m_Choice.ownName, destination, &m_Error))
            return kCommBadDevice;
        m_Jack = true;
        m_PortName = m_Choice.ownOnly ? JackSession::Get().OwnPortName(true) : destination;
    } else {
        try {
            m_Alsa = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, MidiClientName());
            Quiet(*m_Alsa, m_Error);
            if (m_Choice.ownOnly)
                m_Alsa->openVirtualPort(m_Choice.ownName);
            else
                m_Alsa->openPort(unsigned(m_DeviceNumber), m_Choice.ownName);
        } catch (const RtMidiError& e) {
            m_Error = e.getMessage();
        }
        if (!m_Error.empty() || !m_Alsa) {
            m_Alsa.reset();
            return kCommBadDevice;
        }
        m_PortName = destination.empty() ? m_Choice.ownName : destination;
    }
    m_WireFreeAt = Clock::now();
    m_Open = true;
    Wake();
    return kCommOk;
}

int MidiOut::Close() {
    std::deque<Piece> pending;
    pending.swap(m_Queue);
    m_Message.clear();
    if (m_Alsa) {
        m_Alsa->closePort();
        m_Alsa.reset();
    }
    if (m_Jack) JackSession::Get().CloseOutput();
    m_Jack = false;
    m_Open = false;
    // Pieces that had not gone are reported failed, so the link does not
    // wait for them.
    for (const Piece& p : pending) ReportDone(p.bytes.size(), kCommError);
    Wake();
    return kCommOk;
}

std::string MidiOut::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

MidiOut::Clock::time_point MidiOut::Due(const Piece& p, std::size_t bytes) const {
    return p.starts + std::chrono::microseconds(int64_t(bytes) * 1000000 / kMidiWireBytesPerSecond);
}

int MidiOut::SendLong(const uint8_t* data, std::size_t count) {
    if (!m_Alsa && !m_Jack) return kCommNotOpen;
    // The piece goes on the wire once the bytes before it have had their
    // time at 3125 bytes a second.
    Piece p;
    p.bytes.assign(reinterpret_cast<const char*>(data), count);
    p.starts = std::max(m_WireFreeAt, Clock::now());
    m_WireFreeAt = Due(p, count);
    m_Queue.push_back(std::move(p));
    Wake();
    return kCommOk;
}

int MidiOut::ServiceDelayMs() const {
    if (m_Queue.empty()) return -1;
    const Piece& p = m_Queue.front();
    const auto next = p.sent < p.bytes.size() ? Due(p, p.sent) : Due(p, p.bytes.size());
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return int(std::clamp<int64_t>(ms, 1, 20));
}

void MidiOut::Service() {
    const auto now = Clock::now();
    JackSession& jack = JackSession::Get();
    if (m_Jack && jack.Lost()) {
        Close();
        ReportFailure(false, "the JACK server has gone");
        return;
    }
    while (!m_Queue.empty() && (m_Alsa || m_Jack)) {
        Piece& p = m_Queue.front();
        if (p.starts > now) break;
        const auto* bytes = reinterpret_cast<const unsigned char*>(p.bytes.data());
        if (m_Alsa) {
            if (p.sent == 0) {
                // ALSA takes a system-exclusive message in one event.
                m_Message += p.bytes;
                p.sent = p.bytes.size();
                if (!m_Message.empty() && uint8_t(m_Message.back()) == kSysexEnd) {
                    m_Alsa->sendMessage(reinterpret_cast<const unsigned char*>(m_Message.data()),
                                        m_Message.size());
                    m_Message.clear();
                } else if (uint8_t(m_Message[0]) != kSysexStart) {
                    m_Alsa->sendMessage(bytes, p.bytes.size());  // raw bytes without a head
                    m_Message.clear();
                }
            }
            // Gone once its bytes have had their time on the wire.
            if (Due(p, p.bytes.size()) > now) break;
        } else {
            // Small events, each when the wire has carried the one before;
            // while JACK's cycles are held up its queue is full and the
            // rest waits for a later service.
            while (p.sent < p.bytes.size()) {
                const std::size_t n = std::min(kJackEventBytes, p.bytes.size() - p.sent);
                if (Due(p, p.sent) > now || !jack.Write(bytes + p.sent, n)) break;
                p.sent += n;
            }
            if (p.sent < p.bytes.size()) break;
            if (!p.jackEnd) p.jackEnd = jack.Written();
            // Gone once JACK has taken it.
            if (jack.Taken() < p.jackEnd) break;
        }
        const std::size_t n = p.bytes.size();
        m_Queue.pop_front();
        ReportDone(n);
    }
}

int MidiOut::SendShort(uint32_t packed) {
    if (!m_Alsa && !m_Jack) return kCommNotOpen;
    unsigned char b[3] = {uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16)};
    const std::size_t n = (b[0] & 0xF0) == 0xC0 || (b[0] & 0xF0) == 0xD0 ? 2 : 3;
    m_Error.clear();
    if (m_Jack) {
        if (JackSession::Get().Write(b, n)) return kCommOk;
        m_Error = "the queue to JACK is full";
        return kCommError;
    }
    m_Alsa->sendMessage(b, n);
    return m_Error.empty() ? kCommOk : kCommError;
}

}  // namespace morvelin
