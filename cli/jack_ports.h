// The simulated Vortan's JACK MIDI port pair (RtMidi over JACK): what
// arrives is queued by RtMidi's thread and taken by the main loop; what
// it sends goes out in pieces paced at the MIDI wire rate, as JACK drops
// long messages and bursts larger than a period's buffer.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace morvelin::cli {

class JackPorts {
public:
    JackPorts();
    ~JackPorts();
    bool Open();
    const std::string& Error() const { return m_Error; }
    // The full JACK names of the ports, as the editor lists them.
    std::string InputName() const;
    std::string OutputName() const;
    // Messages received since the last call (each whole).
    std::vector<std::string> Received();
    void Queue(const std::string& message);
    // Sends what the wire allows by now (all of it without pacing).
    void Pump(bool pace);

    // Called on RtMidi's thread.
    void OnBytes(const unsigned char* data, std::size_t count);

private:
    std::unique_ptr<RtMidiIn> m_In;
    std::unique_ptr<RtMidiOut> m_Out;
    std::string m_Error;
    std::mutex m_Mutex;
    std::vector<std::string> m_Received;
    std::string m_Partial;
    std::deque<std::string> m_Pieces;
    std::chrono::steady_clock::time_point m_WireFree{};
};

}  // namespace morvelin::cli
