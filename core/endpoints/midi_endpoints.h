// MIDI endpoints: RtMidi over the ALSA sequencer, or the program's own
// JACK client (jack_session.h) over JACK. No Qt, no threads of our own:
// the loop that drives the link calls Service (see CommDevice).
//
// Output paces the pieces at the MIDI wire rate (3125 bytes a second) and
// reports each one done when its bytes have had their time on the wire
// (over JACK: once JACK has taken them). Input hands over what has come
// as it comes: over JACK byte by byte as JACK delivers it, over ALSA
// RtMidi gives whole messages.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/endpoints/midi_system.h"
#include "core/link/comm_device.h"

class RtMidiIn;
class RtMidiOut;

namespace morvelin {

inline constexpr int kMidiWireBytesPerSecond = 3125;  // 31 250 baud, 10 bits a byte
// The largest event handed to JACK: small enough for the MIDI buffer of a
// short period. A system-exclusive message longer than this goes as
// several events: F0 and its first bytes, then continuation events of
// data bytes, the last ending with F7.
inline constexpr std::size_t kJackEventBytes = 128;

// Where a MIDI endpoint connects.
struct MidiPortChoice {
    MidiApi api = MidiApi::Jack;
    // The port listened to or sent to (see FindMidiPort); empty with
    // `ownOnly`.
    std::string port;
    bool loose = false;
    // Our port is only offered, connected to nothing (others connect).
    bool ownOnly = false;
    // The name of our port in the program's client.
    std::string ownName;
};

class MidiIn : public InputDevice {
public:
    MidiIn(MidiPortChoice choice, const MidiPortList& ports, std::size_t blockSize = 8192);
    ~MidiIn() override;
    int Open() override;
    int Close() override;
    std::string GetErrorText(int code) const override;
    int ServiceDelayMs() const override;
    void Service() override;
    // The full name of the port connected to (or our own with ownOnly).
    const std::string& PortName() const { return m_PortName; }
    // Bytes received since opening (real-time bytes left out).
    std::size_t BytesReceived() const { return m_Received; }
    // Bytes lost because they came faster than they were taken.
    uint64_t Overrun() const;

    // RtMidi's thread.
    void Queue(const unsigned char* data, std::size_t count);

private:
    void Deliver(const std::string& bytes);

    MidiPortChoice m_Choice;
    const MidiPortList& m_Ports;
    std::size_t m_BlockSize;
    std::unique_ptr<RtMidiIn> m_Alsa;
    bool m_Jack = false;
    std::mutex m_Mutex;
    std::vector<std::string> m_Queued;
    std::string m_Error;
    std::string m_PortName;
    std::size_t m_Received = 0;
};

class MidiOut : public OutputDevice {
public:
    MidiOut(MidiPortChoice choice, const MidiPortList& ports);
    ~MidiOut() override;
    std::string TypeName() const override { return "MIDI"; }
    bool SevenBitOnly() const override { return true; }
    int Open() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    int SendShort(uint32_t packed) override;
    std::string GetErrorText(int code) const override;
    int WireBytesPerSecond() const override { return kMidiWireBytesPerSecond; }
    int ServiceDelayMs() const override;
    void Service() override;
    const std::string& PortName() const { return m_PortName; }
    // Pieces given and not yet reported done.
    bool Pending() const { return !m_Queue.empty(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Piece {
        std::string bytes;
        Clock::time_point starts;  // when the wire has carried what came before
        std::size_t sent = 0;      // bytes of it handed to JACK (or gathered for ALSA)
        uint64_t jackEnd = 0;      // JACK's taken count once all of it is gone
    };
    Clock::time_point Due(const Piece& p, std::size_t bytes) const;

    MidiPortChoice m_Choice;
    const MidiPortList& m_Ports;
    std::unique_ptr<RtMidiOut> m_Alsa;
    bool m_Jack = false;
    std::string m_Message;  // the message being gathered (ALSA takes it whole)
    std::deque<Piece> m_Queue;
    Clock::time_point m_WireFreeAt{};
    std::string m_Error;
    std::string m_PortName;
};

}  // namespace morvelin
