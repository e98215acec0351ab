// The command-line tool's MIDI line to a device (RtMidi over ALSA or
// JACK, chosen as the editor chooses): it sends to the MIDI output port
// the given text names and listens to the input port it names (see
// FindPort). Pieces go out in small events at the MIDI wire rate;
// received messages are handed to the link by Poll.
#pragma once

#include <rtmidi/RtMidi.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/link/comm_device.h"
#include "core/link/jack_midi_out.h"

namespace morvelin::cli {

class MidiDevice : public OutputDevice {
public:
    // `inSpec` names the port listened to, `outSpec` the one sent to.
    MidiDevice(std::string inSpec, std::string outSpec, RtMidi::Api api);
    ~MidiDevice() override;
    std::string TypeName() const override { return "MIDI"; }
    bool SevenBitOnly() const override { return true; }
    int Open() override;
    int Close() override;
    std::string GetErrorText(int code) const override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    // Hands what has arrived to the link, waiting up to `timeoutMs`.
    void Poll(int timeoutMs);
    std::size_t BytesReceived() const { return m_Received; }
    const std::string& LastError() const { return m_Error; }

    void OnBytes(const unsigned char* data, std::size_t count);  // RtMidi's thread

private:
    std::string m_InSpec, m_OutSpec;
    RtMidi::Api m_Api;
    std::unique_ptr<RtMidiIn> m_In;
    std::unique_ptr<RtMidiOut> m_Out;  // ALSA
    JackMidiOut m_Jack;                // JACK
    std::string m_Error;
    std::mutex m_Mutex;
    std::vector<std::string> m_Queued;
    std::size_t m_Received = 0;
};

class MidiDeviceInput : public InputDevice {};

}  // namespace morvelin::cli
