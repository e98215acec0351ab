// The program's one JACK client, named after the program, with a MIDI
// output port and a MIDI input port whose names stay the same for the
// client's life, so connections a user saves do not depend on the order
// in which programs started. Opening an endpoint connects its port;
// closing it disconnects the port and keeps it.
//
// Output: events are queued by the program's thread (Write) and handed to
// JACK by the process callback, only as many as fit into that cycle's
// MIDI buffer; the rest wait for the next cycle, and Write refuses an
// event while the queue is full, so nothing is dropped. Taken() tells how
// many bytes JACK has taken.
//
// Input: the process callback copies every event's bytes (real-time bytes
// left out) into a queue that Read empties, so a long message is seen
// byte by byte as it arrives, not only when its end has come. Bytes that
// find the queue full are counted (Overrun), never silently lost.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace morvelin {

class JackSession {
public:
    // The program's session (the client opens on first use).
    static JackSession& Get();
    ~JackSession();
    JackSession(const JackSession&) = delete;
    JackSession& operator=(const JackSession&) = delete;

    // Opens the client (named MidiClientName()) when it is not open; false
    // with the reason in one line when there is no server.
    bool Open(std::string* reason = nullptr);
    bool IsOpen() const { return m_Client != nullptr; }
    // The server went away: nothing more goes or comes.
    bool Lost() const { return m_Lost.load(); }
    // Closes the client (the next Open makes it again).
    void Close();

    // The other clients' MIDI ports: `sources` those that send (outputs),
    // otherwise those that receive (inputs); never this client's own.
    std::vector<std::string> OtherPorts(bool sources);
    // The full name of this client's port ("client:port").
    std::string OwnPortName(bool output) const;

    // Registers this client's port `port` now (opening the client), so
    // that opening the endpoint later only connects it: registering
    // changes JACK's graph, which takes a while. False when no server.
    bool Prepare(const std::string& port, bool output);

    // The output port, registered as `port` on first use, connected to
    // `destination` (a full name) unless that is empty. The queue starts
    // empty.
    bool OpenOutput(const std::string& port, const std::string& destination, std::string* reason);
    void CloseOutput();
    // Queues one event (at most kMaxEvent bytes); false when there is no
    // room now or the output is not open.
    bool Write(const uint8_t* data, std::size_t count);
    uint64_t Taken() const { return m_Taken.load(); }
    uint64_t Written() const { return m_Written; }

    // The input port, as the output. Bytes waiting from before are
    // discarded.
    bool OpenInput(const std::string& port, const std::string& source, std::string* reason);
    void CloseInput();
    // Takes up to `max` received bytes.
    std::size_t Read(uint8_t* data, std::size_t max);
    // Bytes lost because the input queue was full, since the input opened.
    uint64_t Overrun() const { return m_Overrun.load(); }

    static constexpr std::size_t kMaxEvent = 1024;

private:
    JackSession() = default;
    static int Process(uint32_t frames, void* self);
    static void Shutdown(void* self);
    bool Register(_jack_port*& port, const std::string& name, bool output, std::string* reason);

    _jack_client* m_Client = nullptr;
    std::atomic<_jack_port*> m_OutPort{nullptr};
    std::atomic<_jack_port*> m_InPort{nullptr};
    std::atomic<bool> m_OutOpen{false};
    std::atomic<bool> m_InOpen{false};
    void* m_OutQueue = nullptr;  // jack_ringbuffer_t (an unnamed struct)
    void* m_InQueue = nullptr;
    uint64_t m_Written = 0;
    std::atomic<uint64_t> m_Taken{0};
    std::atomic<uint64_t> m_Overrun{0};
    std::atomic<bool> m_Lost{false};
};

}  // namespace morvelin
