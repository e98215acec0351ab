// The command-line tool's MIDI line to a device over JACK: it sends to
// the first JACK MIDI input port whose name contains the given text and
// listens to the first output port that does. Pieces go out in small
// events at the MIDI wire rate; received messages are handed to the link
// by Poll.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/comms/comm_device.h"

class RtMidiIn;
class RtMidiOut;

namespace morvelin::cli {

class JackDevice : public OutputDevice {
public:
    explicit JackDevice(std::string portText);
    ~JackDevice() override;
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
    std::string m_PortText;
    std::unique_ptr<RtMidiIn> m_In;
    std::unique_ptr<RtMidiOut> m_Out;
    std::string m_Error;
    std::mutex m_Mutex;
    std::vector<std::string> m_Queued;
    std::size_t m_Received = 0;
};

class JackDeviceInput : public InputDevice {};

}  // namespace morvelin::cli
