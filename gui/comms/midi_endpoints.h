// MIDI through RtMidi: the ALSA sequencer, or JACK when ALSA cannot be
// opened. Port names stand for driver names ([Drivers] MIDI In / MIDI
// Out, matched exactly).
//
// RtMidi's input callback runs on its own thread: it only queues the
// bytes (dropping real-time bytes) and wakes the GUI thread, which cuts
// each message into blocks of [Midi Device Config] SizeInBuffers and
// hands them to the link. Output goes through our own queue that paces
// the pieces at the MIDI wire rate and reports each one done when its
// time on the wire has passed.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/link/comm_device.h"
#include "core/link/jack_midi_out.h"

class RtMidiIn;
class RtMidiOut;

namespace morvelin {

inline constexpr int kMidiWireBytesPerSecond = 3125;  // 31 250 baud, 10 bits a byte
// The largest event handed to JACK: small enough for the MIDI buffer of a
// short period.
inline constexpr std::size_t kJackEventBytes = 128;

// The system's MIDI port names, in index order.
std::vector<std::string> MidiPortNames(bool input);
// The index of the port named exactly `name`, or -1.
int FindMidiPort(bool input, const std::string& name);
// "ALSA" or "JACK": the MIDI system in use ("" when neither opens).
std::string MidiSystemName();

// Where the endpoints and the MIDI Configuration dialog learn the ports
// there are: the system's (RtMidi) unless another list is given, as a
// test gives one that does not depend on the machine.
class MidiPortList {
public:
    virtual ~MidiPortList();
    // The port names, in index order.
    virtual std::vector<std::string> Names(bool input) const = 0;
    // "ALSA", "JACK" or "" (none available).
    virtual std::string SystemName() const = 0;
    // The index of the port named exactly `name`, or -1.
    int Find(bool input, const std::string& name) const;
};
// The system's ports, through RtMidi.
const MidiPortList& SystemMidiPorts();

class MidiInput : public QObject, public InputDevice {
    Q_OBJECT
public:
    explicit MidiInput(const MidiPortList& ports = SystemMidiPorts());
    ~MidiInput() override;
    int Open() override;
    int Close() override;
    std::string GetErrorText(int code) const override;

    // Called on RtMidi's thread.
    void Queue(const unsigned char* data, std::size_t count);

private:
    void drain();

    std::unique_ptr<RtMidiIn> m_In;
    std::mutex m_Mutex;
    std::vector<std::string> m_Queued;
    bool m_InSysex = false;  // a message whose end has not come yet
    bool m_DrainPosted = false;
    std::string m_Error;
};

class MidiOutput : public QObject, public OutputDevice {
    Q_OBJECT
public:
    MidiOutput(QWidget* owner, MidiInput* input, const MidiPortList& ports = SystemMidiPorts());
    ~MidiOutput() override;
    std::string TypeName() const override { return "MIDI"; }
    bool SevenBitOnly() const override { return true; }
    int Open() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    int SendShort(uint32_t packed) override;
    bool Configure(InputDevice* input) override;
    std::string GetErrorText(int code) const override;

private:
    void tick();

    QPointer<QWidget> m_Owner;
    MidiInput* m_Input;
    const MidiPortList& m_Ports;
    std::unique_ptr<RtMidiOut> m_Out;  // ALSA
    JackMidiOut m_Jack;                // JACK
    uint64_t m_JackWritten = 0;        // bytes handed to m_Jack
    bool m_WholeMessages = true;       // ALSA takes a message in one event; JACK in pieces
    std::string m_Message;             // the message being gathered (ALSA)
    struct Piece {
        std::string bytes;
        qint64 dueMs;
        std::size_t sent = 0;  // bytes of it handed to JACK
    };
    std::deque<Piece> m_Queue;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    qint64 m_WireFreeAt = 0;  // when the wire has carried everything queued
    std::string m_Error;
};

}  // namespace morvelin
