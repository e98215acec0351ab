/*
 * Carries bytes between the link and a pair of MIDI ports. Sending happens on the caller's thread
 * in paced pieces, through RtMidi for ALSA and through JackMidiOut for JACK. Receiving crosses
 * threads: RtMidi's callback queues each message under a mutex, and Poll takes the queue and
 * delivers it on its caller's thread. SendLong polls as it goes, so replies can be delivered
 * before it returns.
 */
#include "cli/midi_device.h"

#include <chrono>
#include <thread>

#include "cli/midi_api.h"

namespace morvelin::cli {

namespace {
constexpr std::size_t kEventBytes = 128;
// MIDI runs at 31250 bits a second with ten bits to a byte.
constexpr int kWireBytesPerSecond = 3125;
}  // namespace

MidiDevice::MidiDevice(std::string inSpec, std::string outSpec, RtMidi::Api api)
    : m_InSpec(std::move(inSpec)), m_OutSpec(std::move(outSpec)), m_Api(api) {}

// Members are destroyed in reverse order, the queue and mutex before m_In, so the input must be
// closed first or its callback could touch them.
MidiDevice::~MidiDevice() { Close(); }

int MidiDevice::Open() {
    m_Error.clear();
    try {
        m_Out = std::make_unique<RtMidiOut>(m_Api, "morvelin-cli");
        m_In = std::make_unique<RtMidiIn>(m_Api, "morvelin-cli in");
        auto quiet = [](RtMidiError::Type, const std::string& text, void* user) {
            *static_cast<std::string*>(user) = text;
        };
        // With a callback set, RtMidi reports through it instead of throwing. Any text it stores,
        // a warning's included, makes the m_Error test below fail the open.
        m_Out->setErrorCallback(quiet, &m_Error);
        m_In->setErrorCallback(quiet, &m_Error);
        const int out = FindPort(*m_Out, m_OutSpec), in = FindPort(*m_In, m_InSpec);
        if (out < 0 || in < 0) {
            m_Error =
                std::string("no ") + MidiApiName(m_Api) + " MIDI " +
                (out < 0 ? "output" : "input") + " port \"" + (out < 0 ? m_OutSpec : m_InSpec) +
                "\"; the ports are:\n" +
                PortList(out < 0 ? static_cast<RtMidi&>(*m_Out) : static_cast<RtMidi&>(*m_In));
            Close();
            return kCommBadDevice;
        }
        m_In->setBufferSize(65536, 4);
        // Lets SysEx through and drops timing and active sensing.
        m_In->ignoreTypes(false, true, true);
        m_In->setCallback(
            [](double, std::vector<unsigned char>* m, void* user) {
                static_cast<MidiDevice*>(user)->OnBytes(m->data(), m->size());
            },
            this);
        m_In->openPort(unsigned(in), "in");
        if (m_Api == RtMidi::UNIX_JACK) {
            // RtMidi only found the destination: JackMidiOut sends, as
            // RtMidi's JACK output drops what a held-up cycle cannot carry.
            const std::string destination = m_Out->getPortName(unsigned(out));
            m_Out.reset();
            if (!m_Jack.Open("morvelin-cli", "out", destination)) m_Error = m_Jack.Error();
        } else {
            m_Out->openPort(unsigned(out), "out");
        }
    } catch (const RtMidiError& e) {
        m_Error = e.getMessage();
    }
    if (!m_Error.empty()) {
        Close();
        return kCommBadDevice;
    }
    m_Open = true;
    return kCommOk;
}

int MidiDevice::Close() {
    if (m_In) m_In->closePort();
    if (m_Out) m_Out->closePort();
    m_In.reset();
    m_Out.reset();
    m_Jack.Close();
    m_Open = false;
    return kCommOk;
}

std::string MidiDevice::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

// 300 bytes go out as 128, 128 and 44; a full piece is followed by a wait of 40960 microseconds.
int MidiDevice::SendLong(const uint8_t* data, std::size_t count) {
    if (!m_Out && !m_Jack.IsOpen()) return kCommNotOpen;
    for (std::size_t at = 0; at < count; at += kEventBytes) {
        const std::size_t n = std::min(kEventBytes, count - at);
        if (m_Out) {
            m_Out->sendMessage(data + at, n);
        } else {
            // While JACK's cycles are held up there is no room: wait.
            while (!m_Jack.Write(data + at, n)) {
                if (m_Jack.Lost()) {
                    m_Error = "the JACK server has gone";
                    return kCommError;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                Poll(0);
            }
        }
        // The wire's time for these bytes, so JACK never meets a burst.
        std::this_thread::sleep_for(std::chrono::microseconds(n * 1000000 / kWireBytesPerSecond));
        Poll(0);
    }
    ReportDone(count);
    return kCommOk;
}

void MidiDevice::OnBytes(const unsigned char* data, std::size_t count) {
    std::string bytes;
    // Real-time bytes may appear inside a SysEx message and are no part of its data. A message of
    // nothing else is queued empty and skipped by Poll.
    for (std::size_t i = 0; i < count; ++i)
        if (data[i] < 0xF8) bytes += char(data[i]);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queued.push_back(std::move(bytes));
}

void MidiDevice::Poll(int timeoutMs) {
    std::vector<std::string> messages;
    {
        // Swapping keeps the lock short, so RtMidi's thread is not held up while blocks are
        // delivered.
        std::lock_guard<std::mutex> lock(m_Mutex);
        messages.swap(m_Queued);
    }
    // What arrives during this sleep waits for the next call.
    if (messages.empty() && timeoutMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    for (const std::string& m : messages) {
        m_Received += m.size();
        if (!m.empty()) DeliverBlock(reinterpret_cast<const uint8_t*>(m.data()), m.size());
    }
}

}  // namespace morvelin::cli
