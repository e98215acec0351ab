/*
 * Carries MIDI events from a writer to JACK's process callback through a ring buffer with one
 * writer and one reader. Write appends a size and the event's bytes; Process moves whole events
 * from there into the port's buffer. m_Taken and m_Lost are atomic because JACK's callbacks set
 * them while other threads read them. Write accepts events only between a successful Open and
 * Close.
 */
#include "core/link/jack_midi_out.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cstdio>

namespace morvelin {

namespace {
// Room for some 1.3 seconds of the MIDI wire: the most a writer may be
// ahead of JACK.
constexpr std::size_t kQueueBytes = 4096;
using Size = uint32_t;  // each queued event: its size, then its bytes
jack_ringbuffer_t* Ring(void* q) { return static_cast<jack_ringbuffer_t*>(q); }
}  // namespace

bool JackServerRunning() {
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    jack_client_t* client =
        jack_client_open("morvelin-probe", jack_options_t(JackNoStartServer), nullptr);
    if (client) jack_client_close(client);
    // Later messages are the real ones: printed as libjack prints them.
    jack_set_error_function([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    jack_set_info_function([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    return client != nullptr;
}

JackMidiOut::JackMidiOut() = default;

JackMidiOut::~JackMidiOut() { Close(); }

bool JackMidiOut::Open(const std::string& client, const std::string& port,
                       const std::string& destination) {
    Close();
    m_Error.clear();
    m_Client = jack_client_open(client.c_str(), JackNoStartServer, nullptr);
    if (!m_Client) {
        m_Error = "cannot reach the JACK server (is one running?)";
        return false;
    }
    m_Port =
        jack_port_register(m_Client, port.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    m_Queue = jack_ringbuffer_create(kQueueBytes);
    // The error text is set before Close, which leaves it alone and copes with a port or queue
    // that is null.
    if (!m_Port || !m_Queue) {
        m_Error = "cannot make the JACK MIDI port \"" + port + "\"";
        Close();
        return false;
    }
    // Reset before jack_activate, because Process may run and add to m_Taken as soon as the client
    // is active.
    m_Written = 0;
    m_Taken = 0;
    m_Lost = false;
    jack_set_process_callback(m_Client, &JackMidiOut::Process, this);
    jack_on_shutdown(m_Client, &JackMidiOut::Shutdown, this);
    if (jack_activate(m_Client) != 0) {
        m_Error = "cannot start the JACK client \"" + client + "\"";
        Close();
        return false;
    }
    // Connecting comes last because JACK connects only the ports of an active client.
    if (!destination.empty() &&
        jack_connect(m_Client, jack_port_name(m_Port), destination.c_str()) != 0) {
        m_Error = "cannot connect to the JACK MIDI port \"" + destination + "\"";
        Close();
        return false;
    }
    return true;
}

void JackMidiOut::Close() {
    if (m_Client) {
        // Deactivating first stops Process, which uses the port and the queue without checking
        // them; only then may the ring be freed. The pointers are nulled, so a second Close, such
        // as the destructor's, does nothing.
        jack_deactivate(m_Client);
        jack_client_close(m_Client);
    }
    m_Client = nullptr;
    m_Port = nullptr;
    if (m_Queue) jack_ringbuffer_free(Ring(m_Queue));
    m_Queue = nullptr;
}

std::string JackMidiOut::PortName() const {
    return m_Port ? std::string(jack_port_name(m_Port)) : std::string();
}

// Only raises the flag: m_Client stays set, so IsOpen() remains true until Close, while Write
// refuses from here on.
void JackMidiOut::Shutdown(void* arg) { static_cast<JackMidiOut*>(arg)->m_Lost = true; }

bool JackMidiOut::Write(const uint8_t* data, std::size_t count) {
    if (!m_Client || m_Lost || count == 0 || count > kMaxEvent) return false;
    // Room is checked for size and bytes together, so an event is queued whole or not at all: 3
    // bytes need 4 + 3 = 7 free.
    if (jack_ringbuffer_write_space(Ring(m_Queue)) < sizeof(Size) + count) return false;
    const Size n = Size(count);
    jack_ringbuffer_write(Ring(m_Queue), reinterpret_cast<const char*>(&n), sizeof n);
    jack_ringbuffer_write(Ring(m_Queue), reinterpret_cast<const char*>(data), count);
    m_Written += count;
    return true;
}

int JackMidiOut::Process(uint32_t frames, void* arg) {
    auto* self = static_cast<JackMidiOut*>(arg);
    void* buffer = jack_port_get_buffer(self->m_Port, frames);
    jack_midi_clear_buffer(buffer);
    uint64_t taken = 0;
    while (true) {
        Size n = 0;
        // Peeked rather than read, so an event that has to wait keeps its size in front of it in
        // the queue.
        if (jack_ringbuffer_peek(Ring(self->m_Queue), reinterpret_cast<char*>(&n), sizeof n) <
            sizeof n)
            break;
        // Write stores size and bytes in two steps, so the size may be visible alone; the event is
        // then left for a later cycle.
        if (jack_ringbuffer_read_space(Ring(self->m_Queue)) < sizeof n + n) break;
        // What does not fit this cycle's buffer waits for the next one.
        if (jack_midi_max_event_size(buffer) < n) break;
        jack_midi_data_t* out = jack_midi_event_reserve(buffer, 0, n);
        if (!out) break;
        jack_ringbuffer_read_advance(Ring(self->m_Queue), sizeof n);
        jack_ringbuffer_read(Ring(self->m_Queue), reinterpret_cast<char*>(out), n);
        taken += n;
    }
    // Added after the bytes are in JACK's buffer, so Taken() does not count an event still queued.
    if (taken) self->m_Taken += taken;
    return 0;
}

}  // namespace morvelin
