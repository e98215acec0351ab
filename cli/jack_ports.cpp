#include "cli/jack_ports.h"

#include <rtmidi/RtMidi.h>

#include <thread>

namespace morvelin::cli {

namespace {
// Small events: JACK drops what does not fit a period's MIDI buffer.
constexpr std::size_t kPieceSize = 128;
constexpr int kWireBytesPerSecond = 3125;
}  // namespace

JackPorts::JackPorts() = default;

JackPorts::~JackPorts() {
    if (m_In) m_In->closePort();
    if (m_Out) m_Out->closePort();
}

bool JackPorts::Open() {
    try {
        m_In = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "Vortan input");
        m_Out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "Vortan");
        auto quiet = [](RtMidiError::Type, const std::string& text, void* user) {
            *static_cast<std::string*>(user) = text;
        };
        m_In->setErrorCallback(quiet, &m_Error);
        m_Out->setErrorCallback(quiet, &m_Error);
        m_In->setBufferSize(65536, 4);
        m_In->ignoreTypes(false, true, true);
        m_In->setCallback(
            [](double, std::vector<unsigned char>* m, void* user) {
                static_cast<JackPorts*>(user)->OnBytes(m->data(), m->size());
            },
            this);
        m_In->openVirtualPort("MIDI in");
        m_Out->openVirtualPort("MIDI out");
    } catch (const RtMidiError& e) {
        m_Error = e.getMessage();
        return false;
    }
    return m_Error.empty();
}

std::string JackPorts::InputName() const { return "Vortan input:MIDI in"; }
std::string JackPorts::OutputName() const { return "Vortan:MIDI out"; }

void JackPorts::OnBytes(const unsigned char* data, std::size_t count) {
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

std::vector<std::string> JackPorts::Received() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    out.swap(m_Received);
    return out;
}

void JackPorts::Queue(const std::string& message) {
    for (std::size_t at = 0; at < message.size(); at += kPieceSize)
        m_Pieces.push_back(message.substr(at, kPieceSize));
}

void JackPorts::Pump(bool pace) {
    const auto now = std::chrono::steady_clock::now();
    while (!m_Pieces.empty()) {
        if (pace && now < m_WireFree) return;
        const std::string& p = m_Pieces.front();
        m_Error.clear();
        m_Out->sendMessage(reinterpret_cast<const unsigned char*>(p.data()), p.size());
        // RtMidi refuses a piece when its queue to JACK is full (a slow
        // process cycle): the piece is sent again at the next pump.
        if (!m_Error.empty()) return;
        m_WireFree = std::max(m_WireFree, now) +
                     std::chrono::microseconds(int64_t(p.size()) * 1000000 / kWireBytesPerSecond);
        m_Pieces.pop_front();
        // Without pacing, one small event every few milliseconds still
        // keeps JACK from dropping a burst on a quiet machine.
        if (!pace) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

}  // namespace morvelin::cli
