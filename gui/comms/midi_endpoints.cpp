#include "gui/comms/midi_endpoints.h"

#include <rtmidi/RtMidi.h>

#include <QFileInfo>
#include <QMetaObject>
#include <QWidget>
#include <cstdio>

#include "core/link/jack_midi_out.h"
#include "core/link/sysex_codec.h"
#include "core/settings/settings.h"
#include "gui/comms/midi_config_dialog.h"

namespace morvelin {

namespace {

const char* const kClientName = "Morvelin";

// The API: ALSA when its sequencer opens, otherwise JACK (asked for
// explicitly: RtMidi's own choice does not fall back).
RtMidi::Api ChosenApi() {
    static RtMidi::Api api = [] {
        for (RtMidi::Api a : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
            // Without the sequencer device ALSA cannot open; trying only
            // fills the terminal with its complaints.
            if (a == RtMidi::LINUX_ALSA && !QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
                continue;
            // Nor does JACK without a server: one line says so instead.
            if (a == RtMidi::UNIX_JACK && !JackServerRunning()) {
                std::fprintf(stderr,
                             "morvelin: MIDI is off: no ALSA sequencer and no JACK server "
                             "running\n");
                continue;
            }
            try {
                RtMidiOut probe(a, kClientName);
                if (probe.getCurrentApi() == a) return a;
            } catch (const RtMidiError&) {}
        }
        return RtMidi::RTMIDI_DUMMY;
    }();
    return api;
}

template <class T>
std::unique_ptr<T> MakeClient(std::string& error) {
    // Without a MIDI system RtMidi would try ALSA after all, and complain.
    if (ChosenApi() == RtMidi::RTMIDI_DUMMY) {
        error = "no MIDI system: no ALSA sequencer and no JACK server running";
        return nullptr;
    }
    try {
        auto c = std::make_unique<T>(ChosenApi(), kClientName);
        c->setErrorCallback([](RtMidiError::Type, const std::string& text,
                               void* user) { *static_cast<std::string*>(user) = text; },
                            &error);
        return c;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}

int InputBlockSize() {
    int n = ReadIntSetting("Midi Device Config", "SizeInBuffers", 8192);
    // Drain steps through a message by this amount: zero would never advance, and a negative
    // number would turn huge when cast to size_t.
    return n > 0 ? n : 8192;
}

}  // namespace

// A position in the result is the port number that openPort takes, so the order must not be
// changed. The list is empty when no client can be made.
std::vector<std::string> MidiPortNames(bool input) {
    std::vector<std::string> names;
    std::string error;
    if (input) {
        if (auto in = MakeClient<RtMidiIn>(error))
            for (unsigned i = 0; i < in->getPortCount(); ++i) names.push_back(in->getPortName(i));
    } else {
        if (auto out = MakeClient<RtMidiOut>(error))
            for (unsigned i = 0; i < out->getPortCount(); ++i) names.push_back(out->getPortName(i));
    }
    return names;
}

int FindMidiPort(bool input, const std::string& name) {
    return SystemMidiPorts().Find(input, name);
}

std::string MidiSystemName() {
    switch (ChosenApi()) {
    case RtMidi::LINUX_ALSA: return "ALSA";
    case RtMidi::UNIX_JACK: return "JACK";
    default: return std::string();
    }
}

MidiPortList::~MidiPortList() = default;

// Asks for the names afresh on every call, so the index fits the ports present now. With duplicate
// names the first one wins.
int MidiPortList::Find(bool input, const std::string& name) const {
    std::vector<std::string> names = Names(input);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

namespace {
class SystemPorts : public MidiPortList {
public:
    std::vector<std::string> Names(bool input) const override { return MidiPortNames(input); }
    std::string SystemName() const override { return MidiSystemName(); }
};
}  // namespace

const MidiPortList& SystemMidiPorts() {
    static const SystemPorts ports;
    return ports;
}

// ---- input ----

MidiInput::MidiInput(const MidiPortList& ports) {
    // An unknown name leaves -1 here without complaint; Open is where it turns into an error.
    m_DeviceNumber = ports.Find(true, ReadTextSetting("Drivers", "MIDI In", "SB16 MIDI In"));
}

MidiInput::~MidiInput() { Close(); }

int MidiInput::Open() {
    m_Error.clear();
    m_In = MakeClient<RtMidiIn>(m_Error);
    if (!m_In) return kCommBadDevice;
    // The test for a negative number comes first because -1 cast to unsigned would be a very large
    // index.
    if (m_DeviceNumber < 0 || unsigned(m_DeviceNumber) >= m_In->getPortCount()) {
        m_In.reset();
        m_Error = "No MIDI input port " + std::to_string(m_DeviceNumber) + ".";
        return kCommBadDevice;
    }
    // Room for a large dump where the back end has a buffer to size.
    m_In->setBufferSize(65536, 4);
    // Installed before the port opens, so the first message already goes to Queue. RtMidi holds a
    // bare `this`, which is why Close cancels the callback before the object can go.
    m_In->setCallback(
        [](double, std::vector<unsigned char>* message, void* user) {
            static_cast<MidiInput*>(user)->Queue(message->data(), message->size());
        },
        this);
    // System-exclusive messages are what we want; timing and sensing not.
    m_In->ignoreTypes(false, true, true);
    m_In->openPort(unsigned(m_DeviceNumber), "Vortan In");
    if (!m_In->isPortOpen()) {
        m_In.reset();
        return kCommBadDevice;
    }
    m_Open = true;
    return kCommOk;
}

// The client is taken down before the queue is cleared, so its thread cannot refill it.
// m_DrainPosted is left alone: a drain already posted still runs, finds nothing and resets the
// flag itself.
int MidiInput::Close() {
    if (m_In) {
        m_In->cancelCallback();
        m_In->closePort();
        m_In.reset();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queued.clear();
    m_InSysex = false;
    m_Open = false;
    return kCommOk;
}

std::string MidiInput::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

void MidiInput::Queue(const unsigned char* data, std::size_t count) {
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (data[i] < 0xF8) bytes += char(data[i]);  // real-time bytes are not data
    // Empty strings are never queued; drain relies on that when it reads the first and last byte
    // of a message.
    if (bytes.empty()) return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queued.push_back(std::move(bytes));
    // One posted drain serves everything queued before it runs: three quick messages cause one
    // call that takes all three.
    if (!m_DrainPosted) {
        m_DrainPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { drain(); }, Qt::QueuedConnection);
    }
}

void MidiInput::drain() {
    std::vector<std::string> messages;
    {
        // The flag is reset under the same lock as the swap, so a message arriving afterwards
        // posts a new drain. Delivery happens outside the lock and does not hold up RtMidi's
        // thread.
        std::lock_guard<std::mutex> lock(m_Mutex);
        messages.swap(m_Queued);
        m_DrainPosted = false;
    }
    if (!m_Open) return;
    const std::size_t block = std::size_t(InputBlockSize());
    for (const std::string& m : messages) {
        // A back end may hand a long message over in parts; bytes that are
        // neither a message nor its continuation are short messages.
        if (uint8_t(m[0]) == kSysexStart)
            m_InSysex = true;
        else if (!m_InSysex)
            continue;
        // A part beginning with F0 but not ending in F7 keeps the flag set, so a following part
        // such as 10 20 F7 is accepted and ends the message.
        m_InSysex = uint8_t(m.back()) != kSysexEnd;
        // With a block size of 8192, a message of 20000 bytes is delivered as 8192, 8192 and 3616.
        for (std::size_t at = 0; at < m.size(); at += block)
            DeliverBlock(reinterpret_cast<const uint8_t*>(m.data()) + at,
                         std::min(block, m.size() - at));
    }
}

// ---- output ----

MidiOutput::MidiOutput(QWidget* owner, MidiInput* input, const MidiPortList& ports)
    : m_Owner(owner), m_Input(input), m_Ports(ports) {
    m_DeviceNumber = ports.Find(false, ReadTextSetting("Drivers", "MIDI Out", "SB16 MIDI Out"));
    m_Timer.setInterval(5);
    connect(&m_Timer, &QTimer::timeout, this, &MidiOutput::tick);
    m_Clock.start();
}

MidiOutput::~MidiOutput() { Close(); }

int MidiOutput::Open() {
    m_Error.clear();
    m_Out = MakeClient<RtMidiOut>(m_Error);
    if (!m_Out) return kCommBadDevice;
    if (m_DeviceNumber < 0 || unsigned(m_DeviceNumber) >= m_Out->getPortCount()) {
        m_Out.reset();
        m_Error = "No MIDI output port " + std::to_string(m_DeviceNumber) + ".";
        return kCommBadDevice;
    }
    if (m_Out->getCurrentApi() == RtMidi::UNIX_JACK) {
        // RtMidi's JACK output drops what a cycle cannot carry: our own
        // port sends over JACK, RtMidi only found the destination.
        const std::string destination = m_Out->getPortName(unsigned(m_DeviceNumber));
        // From here on a null m_Out marks the JACK path, which SendShort tests for.
        m_Out.reset();
        if (!m_Jack.Open(kClientName, "Vortan Out", destination)) {
            m_Error = m_Jack.Error();
            return kCommBadDevice;
        }
        // Tick compares this count with m_Jack.Taken(), so it starts again with each newly opened
        // port.
        m_JackWritten = 0;
        m_WholeMessages = false;
        m_Open = true;
        return kCommOk;
    }
    m_Out->openPort(unsigned(m_DeviceNumber), "Vortan Out");
    if (!m_Out->isPortOpen()) {
        m_Out.reset();
        return kCommBadDevice;
    }
    m_WholeMessages = true;
    m_Open = true;
    return kCommOk;
}

// The queue is swapped out and the ports closed before anything is reported, so a handler reacting
// to ReportDone cannot disturb the list being walked.
int MidiOutput::Close() {
    m_Timer.stop();
    std::deque<Piece> pending;
    pending.swap(m_Queue);
    m_Message.clear();
    if (m_Out) {
        m_Out->closePort();
        m_Out.reset();
    }
    m_Jack.Close();
    m_Open = false;
    for (const Piece& p : pending) ReportDone(p.bytes.size(), kCommError);
    return kCommOk;
}

std::string MidiOutput::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

int MidiOutput::SendLong(const uint8_t* data, std::size_t count) {
    if (!m_Out && !m_Jack.IsOpen()) return kCommNotOpen;
    // The piece is on the wire once the bytes before it and its own have
    // had their time at 3125 bytes a second.
    const qint64 now = m_Clock.elapsed();
    // On an idle wire, 3125 bytes queued at 1000 ms are due at 2000; another 625 queued at 1500
    // wait their turn and are due at 2200.
    m_WireFreeAt = std::max(m_WireFreeAt, now) + qint64(count) * 1000 / kMidiWireBytesPerSecond;
    m_Queue.push_back({std::string(reinterpret_cast<const char*>(data), count), m_WireFreeAt});
    if (!m_Timer.isActive()) m_Timer.start();
    return kCommOk;
}

// Releases every piece whose start time has come, in queue order. The loop condition looks at the
// ports again each round because a ReportDone handler may have closed them.
void MidiOutput::tick() {
    const qint64 now = m_Clock.elapsed();
    while (!m_Queue.empty() && (m_Out || m_Jack.IsOpen())) {
        Piece& p = m_Queue.front();
        // A piece goes out when the wire has carried the one before it.
        const qint64 starts = p.dueMs - qint64(p.bytes.size()) * 1000 / kMidiWireBytesPerSecond;
        if (starts > now) break;
        const auto* bytes = reinterpret_cast<const unsigned char*>(p.bytes.data());
        // Cleared for each piece, so that the result reported below belongs to this piece alone.
        m_Error.clear();
        if (m_WholeMessages) {
            // A message split over several pieces is held until the one ending in F7 arrives, then
            // sent in a single call. The earlier pieces are reported done although their bytes are
            // still held here.
            m_Message += p.bytes;
            if (!m_Message.empty() && uint8_t(m_Message.back()) == kSysexEnd) {
                m_Out->sendMessage(reinterpret_cast<const unsigned char*>(m_Message.data()),
                                   m_Message.size());
                m_Message.clear();
            } else if (uint8_t(m_Message[0]) != kSysexStart) {
                m_Out->sendMessage(bytes, p.bytes.size());  // raw bytes without a head
                m_Message.clear();
            }
        } else {
            // The piece goes out in small events, each when the wire has
            // carried the one before it; while JACK's cycles are held up
            // the queue to JACK is full and the rest waits for a later tick.
            if (m_Jack.Lost()) {
                m_Error = "The JACK server has gone.";
            } else {
                bool waiting = false;
                while (p.sent < p.bytes.size()) {
                    // A 300-byte piece leaves as 128, 128 and 44 bytes, at 0, 40 and 81 ms after
                    // its start.
                    const qint64 due = starts + qint64(p.sent) * 1000 / kMidiWireBytesPerSecond;
                    const std::size_t n = std::min(kJackEventBytes, p.bytes.size() - p.sent);
                    // A refused write leaves p.sent unchanged, so the next tick offers the same
                    // bytes again.
                    if (due > now || !m_Jack.Write(bytes + p.sent, n)) {
                        waiting = true;
                        break;
                    }
                    p.sent += n;
                    m_JackWritten += n;
                }
                // Gone once JACK has taken it.
                if (waiting || m_Jack.Taken() < m_JackWritten) break;
            }
        }
        // The size is copied because pop_front destroys the piece `p` refers to. Popping before
        // the report lets a handler queue more or close without meeting the finished piece.
        const std::size_t n = p.bytes.size();
        m_Queue.pop_front();
        ReportDone(n, m_Error.empty() ? kCommOk : kCommError);
    }
    if (m_Queue.empty()) m_Timer.stop();
}

int MidiOutput::SendShort(uint32_t packed) {
    if (!m_Out && !m_Jack.IsOpen()) return kCommNotOpen;
    unsigned char b[3] = {uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16)};
    // Program change (C0) and channel pressure (D0) carry one data byte: 0x05C1 goes out as C1 05,
    // while 0x6407B0 goes out as B0 07 64. Short messages bypass the paced queue and can overtake
    // pieces waiting in it.
    const std::size_t n = (b[0] & 0xF0) == 0xC0 || (b[0] & 0xF0) == 0xD0 ? 2 : 3;
    m_Error.clear();
    if (!m_Out) {
        if (m_Jack.Write(b, n)) return kCommOk;
        m_Error = "The queue to JACK is full.";
        return kCommError;
    }
    m_Out->sendMessage(b, n);
    return m_Error.empty() ? kCommOk : kCommError;
}

// Only the numbers are stored; an output that is already open stays on its port until the next
// Open. Without an input the dialog starts from 0 and its input choice is dropped.
bool MidiOutput::Configure(InputDevice* input) {
    MidiConfigDialog dlg(m_Owner, input ? input->DeviceNumber() : 0, m_DeviceNumber, m_Ports);
    if (dlg.exec() != QDialog::Accepted) return false;
    if (input) input->SetDeviceNumber(dlg.InputNumber());
    m_DeviceNumber = dlg.OutputNumber();
    return true;
}

}  // namespace morvelin
