#include "cli/midi_ports.h"

#include "cli/midi_api.h"

namespace morvelin::cli {

namespace {
// Small events: JACK drops what does not fit a period's MIDI buffer.
constexpr std::size_t kPieceSize = 128;
constexpr int kWireBytesPerSecond = 3125;
}  // namespace

MidiPorts::MidiPorts(RtMidi::Api api) : m_Api(api) {}

MidiPorts::~MidiPorts() {
    if (m_In) m_In->closePort();
    if (m_Out) m_Out->closePort();
    m_Jack.Close();
}

bool MidiPorts::Make(const std::string& inClient, const std::string& outClient) {
    try {
        m_In = std::make_unique<RtMidiIn>(m_Api, inClient);
        // Over JACK the output client is our own, under that name.
        m_Out = std::make_unique<RtMidiOut>(
            m_Api, m_Api == RtMidi::UNIX_JACK ? outClient + " lister" : outClient);
        auto quiet = [](RtMidiError::Type, const std::string& text, void* user) {
            *static_cast<std::string*>(user) = text;
        };
        m_In->setErrorCallback(quiet, &m_Error);
        m_Out->setErrorCallback(quiet, &m_Error);
        m_In->setBufferSize(65536, 4);
        m_In->ignoreTypes(false, true, true);
        m_In->setCallback(
            [](double, std::vector<unsigned char>* m, void* user) {
                static_cast<MidiPorts*>(user)->OnBytes(m->data(), m->size());
            },
            this);
    } catch (const RtMidiError& e) {
        m_Error = e.getMessage();
        return false;
    }
    return m_Error.empty();
}

namespace {
// The name under which others list a port of the client `client`.
std::string ListedName(RtMidi& lister, const std::string& client, const std::string& fallback) {
    for (unsigned i = 0; i < lister.getPortCount(); ++i) {
        std::string n = lister.getPortName(i);
        if (n.rfind(client + ":", 0) == 0) return n;
    }
    return fallback;
}
}  // namespace

bool MidiPorts::OpenOwn(const std::string& name) {
    if (!Make(name + " input", name)) return false;
    try {
        m_In->openVirtualPort("MIDI in");
        if (m_Api == RtMidi::UNIX_JACK) {
            if (!m_Jack.Open(name, "MIDI out", std::string())) {
                m_Error = m_Jack.Error();
                return false;
            }
        } else {
            m_Out->openVirtualPort("MIDI out");
        }
        // Others send to our input and listen to our output: look the
        // names up the way they list them.
        RtMidiOut outLister(m_Api, name + " lister");
        RtMidiIn inLister(m_Api, name + " lister");
        m_InputName = ListedName(outLister, name + " input", name + " input:MIDI in");
        m_OutputName = ListedName(inLister, name, name + ":MIDI out");
    } catch (const RtMidiError& e) {
        m_Error = e.getMessage();
        return false;
    }
    return m_Error.empty();
}

bool MidiPorts::OpenExisting(const std::string& portName) {
    if (!Make("Vortan input", "Vortan")) return false;
    // The simulator receives from the port the editor sends to, so it
    // listens to the output of that name and sends to the input.
    const int in = FindPort(*m_In, portName), out = FindPort(*m_Out, portName);
    if (in < 0 || out < 0) {
        m_In.reset();
        m_Out.reset();
        return false;
    }
    try {
        m_InputName = m_In->getPortName(unsigned(in));
        m_OutputName = m_Out->getPortName(unsigned(out));
        m_In->openPort(unsigned(in), "MIDI in");
        if (m_Api == RtMidi::UNIX_JACK) {
            if (!m_Jack.Open("Vortan", "MIDI out", m_OutputName)) {
                m_Error = m_Jack.Error();
                return false;
            }
        } else {
            m_Out->openPort(unsigned(out), "MIDI out");
        }
    } catch (const RtMidiError& e) {
        m_Error = e.getMessage();
        return false;
    }
    return m_Error.empty();
}

void MidiPorts::OnBytes(const unsigned char* data, std::size_t count) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char b = data[i];
        if (b >= 0xF8) continue;  // real-time bytes are not data
        if (b == 0xF0) m_Partial.clear();
        m_Partial += char(b);
        if (b == 0xF7) {
            m_Received.push_back(std::move(m_Partial));
            m_Partial.clear();
        }
    }
}

std::vector<std::string> MidiPorts::Received() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    out.swap(m_Received);
    return out;
}

void MidiPorts::Queue(const std::string& message) {
    for (std::size_t at = 0; at < message.size(); at += kPieceSize)
        m_Pieces.push_back(message.substr(at, kPieceSize));
}

void MidiPorts::Pump(bool pace) {
    const auto now = std::chrono::steady_clock::now();
    while (!m_Pieces.empty()) {
        if (pace && now < m_WireFree) return;
        const std::string& p = m_Pieces.front();
        const auto* bytes = reinterpret_cast<const unsigned char*>(p.data());
        if (m_Jack.IsOpen()) {
            // No room while JACK's cycles are held up: the piece waits for
            // the next pump.
            if (!m_Jack.Write(bytes, p.size())) return;
        } else {
            m_Out->sendMessage(bytes, p.size());
        }
        m_WireFree = std::max(m_WireFree, now) +
                     std::chrono::microseconds(int64_t(p.size()) * 1000000 / kWireBytesPerSecond);
        m_Pieces.pop_front();
    }
}

}  // namespace morvelin::cli
