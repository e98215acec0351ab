/*
 * Carries messages between the link and a JACK MIDI port pair, using two threads. Sending runs on
 * the caller's thread in paced pieces. Received bytes come in on RtMidi's thread, wait in a queue
 * guarded by a mutex, and reach the link only when the caller runs Poll, so the link is never
 * entered from RtMidi's thread. Open must succeed before anything is sent.
 */
#include "cli/jack_device.h"

#include <rtmidi/RtMidi.h>

#include <chrono>
#include <thread>

namespace morvelin::cli {

namespace {
constexpr std::size_t kEventBytes = 128;
// MIDI runs at 31250 bits a second with ten bits to a byte. A full piece of 128 bytes therefore
// takes 40960 microseconds.
constexpr int kWireBytesPerSecond = 3125;

template <class T>
int FindPort(T& client, const std::string& text) {
    for (unsigned i = 0; i < client.getPortCount(); ++i)
        if (client.getPortName(i).find(text) != std::string::npos) return int(i);
    return -1;
}
}  // namespace

JackDevice::JackDevice(std::string portText) : m_PortText(std::move(portText)) {}

JackDevice::~JackDevice() { Close(); }

int JackDevice::Open() {
    m_Error.clear();
    try {
        m_Out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "morvelin-cli");
        m_In = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "morvelin-cli in");
        auto quiet = [](RtMidiError::Type, const std::string& text, void* user) {
            *static_cast<std::string*>(user) = text;
        };
        m_Out->setErrorCallback(quiet, &m_Error);
        m_In->setErrorCallback(quiet, &m_Error);
        const int out = FindPort(*m_Out, m_PortText), in = FindPort(*m_In, m_PortText);
        if (out < 0 || in < 0) {
            m_Error = "no JACK MIDI port pair named like \"" + m_PortText + "\"";
            Close();
            return kCommBadDevice;
        }
        m_In->setBufferSize(65536, 4);
        // Lets SysEx through, which RtMidi drops by default, and filters out timing and active
        // sensing.
        m_In->ignoreTypes(false, true, true);
        m_In->setCallback(
            [](double, std::vector<unsigned char>* m, void* user) {
                static_cast<JackDevice*>(user)->OnBytes(m->data(), m->size());
            },
            this);
        m_In->openPort(unsigned(in), "in");
        m_Out->openPort(unsigned(out), "out");
    } catch (const RtMidiError& e) {
        m_Error = e.getMessage();
    }
    // Errors arrive in two ways: thrown, or through the callback once it is set, which stores the
    // text without throwing. Testing the text catches both.
    if (!m_Error.empty()) {
        Close();
        return kCommBadDevice;
    }
    m_Open = true;
    return kCommOk;
}

// Also run by the destructor and by a failed Open, hence the null checks. It leaves m_Error alone
// so the reason can still be read.
int JackDevice::Close() {
    if (m_In) m_In->closePort();
    if (m_Out) m_Out->closePort();
    m_In.reset();
    m_Out.reset();
    m_Open = false;
    return kCommOk;
}

std::string JackDevice::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

int JackDevice::SendLong(const uint8_t* data, std::size_t count) {
    if (!m_Out) return kCommNotOpen;
    for (std::size_t at = 0; at < count; at += kEventBytes) {
        const std::size_t n = std::min(kEventBytes, count - at);
        m_Out->sendMessage(data + at, n);
        // The wire's time for these bytes, so JACK never meets a burst.
        std::this_thread::sleep_for(std::chrono::microseconds(n * 1000000 / kWireBytesPerSecond));
        // Delivers what has arrived between pieces, so the link can be called back while SendLong
        // is still running.
        Poll(0);
    }
    ReportDone(count);
    return kCommOk;
}

void JackDevice::OnBytes(const unsigned char* data, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        if (data[i] < 0xF8) bytes += char(data[i]);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queued.push_back(std::move(bytes));
}

void JackDevice::Poll(int timeoutMs) {
    std::vector<std::string> messages;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Swapped out under the lock and delivered after it is released, so RtMidi's thread does
        // not wait while the link works.
        messages.swap(m_Queued);
    }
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
