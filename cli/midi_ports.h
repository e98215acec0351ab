// The simulated Vortan's MIDI port pair (RtMidi over ALSA or JACK): its
// own ports, which the editor picks in MIDI config, or ports connected to
// an existing pair. What arrives is queued by RtMidi's thread and taken
// by the main loop; what it sends goes out in pieces paced at the MIDI
// wire rate; over JACK through JackMidiOut, which waits for JACK instead
// of dropping what a held-up cycle cannot carry.
#pragma once

#include <rtmidi/RtMidi.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/link/jack_midi_out.h"

namespace morvelin::cli {

class MidiPorts {
public:
    explicit MidiPorts(RtMidi::Api api);
    ~MidiPorts();
    // Offers ports of its own: an input "NAME input:MIDI in" and an output
    // "NAME:MIDI out" (as JACK names them; ALSA adds its numbers).
    bool OpenOwn(const std::string& name);
    // Connects to the existing ports `portName` names (see FindPort); false
    // with no error text when there are none.
    bool OpenExisting(const std::string& portName);
    const std::string& Error() const { return m_Error; }
    // The full names of the ports the editor picks (its MIDI In and MIDI
    // Out), or the ones connected to.
    const std::string& InputName() const { return m_InputName; }
    const std::string& OutputName() const { return m_OutputName; }
    // Messages received since the last call (each whole).
    std::vector<std::string> Received();
    void Queue(const std::string& message);
    // Sends what the wire allows by now (all of it without pacing).
    void Pump(bool pace);

    // Called on RtMidi's thread.
    void OnBytes(const unsigned char* data, std::size_t count);

private:
    bool Make(const std::string& inClient, const std::string& outClient);

    RtMidi::Api m_Api;
    std::unique_ptr<RtMidiIn> m_In;
    std::unique_ptr<RtMidiOut> m_Out;  // over JACK only to list the ports
    JackMidiOut m_Jack;                // over JACK the output
    std::string m_Error;
    std::string m_InputName, m_OutputName;
    std::mutex m_Mutex;
    std::vector<std::string> m_Received;
    std::string m_Partial;
    std::deque<std::string> m_Pieces;
    std::chrono::steady_clock::time_point m_WireFree{};
};

}  // namespace morvelin::cli
