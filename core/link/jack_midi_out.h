// A JACK MIDI output port that never drops an event.
//
// Events are queued by one thread (Write) and handed to JACK by the
// port's process callback, only as many as fit into that cycle's MIDI
// buffer; the rest wait for the next cycle. Write refuses an event while
// the queue has no room, so a writer that keeps its pace while JACK's
// cycles are held up (a loaded machine) waits instead of piling up a
// backlog that one cycle cannot carry. Taken() tells how many bytes JACK
// has taken, so a writer can report a piece gone when it really is.
//
// (RtMidi's JACK output drops an event that does not fit the cycle's
// buffer and a message written while its queue is full, both silently;
// its input side is fine and is still used.)
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct _jack_client;
struct _jack_port;

namespace morvelin {

// True when a JACK server runs (a client opens without starting one).
// Asking is quiet: without a server, libjack's half a dozen complaints
// are not printed.
bool JackServerRunning();

class JackMidiOut {
public:
    JackMidiOut();
    ~JackMidiOut();
    JackMidiOut(const JackMidiOut&) = delete;
    JackMidiOut& operator=(const JackMidiOut&) = delete;

    // A client `client` with the output port `port`, connected to the
    // JACK input port `destination` (its full name) unless that is empty.
    // False with Error() set when the server or the port cannot be had.
    bool Open(const std::string& client, const std::string& port, const std::string& destination);
    void Close();
    bool IsOpen() const { return m_Client != nullptr; }
    // The server went away while the port was open: nothing more goes.
    bool Lost() const { return m_Lost.load(); }
    const std::string& Error() const { return m_Error; }
    // The port's full name ("client:port").
    std::string PortName() const;

    // Queues one event of `count` bytes (at most kMaxEvent); false when
    // there is no room for it now (write it again later) or the port is
    // not open.
    bool Write(const uint8_t* data, std::size_t count);
    // Bytes queued that JACK has not taken yet.
    std::size_t Pending() const { return std::size_t(m_Written - m_Taken.load()); }
    // Bytes JACK has taken since the port was opened.
    uint64_t Taken() const { return m_Taken.load(); }

    static constexpr std::size_t kMaxEvent = 1024;

private:
    static int Process(uint32_t frames, void* self);
    static void Shutdown(void* self);

    _jack_client* m_Client = nullptr;
    _jack_port* m_Port = nullptr;
    void* m_Queue = nullptr;  // the jack_ringbuffer_t (an unnamed struct)
    uint64_t m_Written = 0;
    std::atomic<uint64_t> m_Taken{0};
    std::atomic<bool> m_Lost{false};
    std::string m_Error;
};

}  // namespace morvelin
