/*
 * Carries MIDI bytes between the program's thread and JACK's process callback through two ring
 * buffers, with atomics for the ports, flags and counters both sides use. Open makes the client
 * and queues before it activates the callback; opening an endpoint then registers its port if
 * needed, connects it and raises its open flag last. Output travels as size-prefixed events from
 * Write to Process, input as a plain byte stream from Process to Read. A lost server only sets a
 * flag, and the next Open builds everything anew.
 */
#include "core/endpoints/jack_session.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <mutex>

#include "core/endpoints/midi_system.h"

namespace morvelin {

namespace {
// Room for some 1.3 seconds of the MIDI wire: the most a writer may be
// ahead of JACK.
constexpr std::size_t kOutQueueBytes = 4096;
// Room for what arrives while the program is busy for a few seconds.
constexpr std::size_t kInQueueBytes = 65536;
using Size = uint32_t;  // each queued output event: its size, then its bytes
// The queues are void pointers in the header because an unnamed struct cannot be declared ahead
// there.
jack_ringbuffer_t* Ring(void* q) { return static_cast<jack_ringbuffer_t*>(q); }

// JACK's library reports to the terminal; its lines are kept instead.
std::mutex g_MessageMutex;
std::string g_LastMessage;
void KeepMessage(const char* text) {
    std::lock_guard<std::mutex> lock(g_MessageMutex);
    g_LastMessage = text ? text : "";
}
// Runs before the client is opened, since a failing open already reports. The static initializer
// installs the handlers once, however often Open is retried.
void QuietJack() {
    static const bool once = [] {
        jack_set_error_function(&KeepMessage);
        jack_set_info_function([](const char*) {});
        return true;
    }();
    (void)once;
}
}  // namespace

JackSession& JackSession::Get() {
    static JackSession session;
    return session;
}

JackSession::~JackSession() { Close(); }

bool JackSession::Open(std::string* reason) {
    // A lost client still has its pointer, so it falls through to Close, which releases it before
    // a new one is made.
    if (m_Client && !m_Lost) return true;
    Close();
    QuietJack();
    jack_status_t status{};
    m_Client = jack_client_open(MidiClientName().c_str(), JackNoStartServer, &status);
    if (!m_Client) {
        if (reason)
            *reason = (status & JackServerFailed)
                          ? "no JACK server is running"
                          : "the JACK server refused the client \"" + MidiClientName() + "\"";
        return false;
    }
    // Both queues must exist before jack_activate, because Process uses them without a null test.
    m_OutQueue = jack_ringbuffer_create(kOutQueueBytes);
    m_InQueue = jack_ringbuffer_create(kInQueueBytes);
    // Cleared before the shutdown callback is installed, so a loss reported by the new client is
    // not overwritten.
    m_Lost = false;
    jack_set_process_callback(m_Client, &JackSession::Process, this);
    jack_on_shutdown(m_Client, &JackSession::Shutdown, this);
    if (jack_activate(m_Client) != 0) {
        if (reason) *reason = "cannot start the JACK client \"" + MidiClientName() + "\"";
        Close();
        return false;
    }
    return true;
}

// Deactivating ends the process callback, so the queues may be freed only after it. The ports go
// with the client; their pointers are cleared so that the next use registers them again. Each step
// tests its pointer, so a session that never opened can be closed too.
void JackSession::Close() {
    if (m_Client) {
        jack_deactivate(m_Client);
        jack_client_close(m_Client);
    }
    m_Client = nullptr;
    m_OutPort = nullptr;
    m_InPort = nullptr;
    m_OutOpen = false;
    m_InOpen = false;
    if (m_OutQueue) jack_ringbuffer_free(Ring(m_OutQueue));
    if (m_InQueue) jack_ringbuffer_free(Ring(m_InQueue));
    m_OutQueue = m_InQueue = nullptr;
    m_Written = 0;
    m_Taken = 0;
}

void JackSession::Shutdown(void* arg) { static_cast<JackSession*>(arg)->m_Lost = true; }

std::vector<std::string> JackSession::OtherPorts(bool sources) {
    std::vector<std::string> names;
    if (!Open()) return names;
    const char** ports = jack_get_ports(m_Client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        sources ? JackPortIsOutput : JackPortIsInput);
    // JACK may have changed the requested name to make it unique, so the actual one is asked for.
    // The colon keeps the prefix exact: "abc:" leaves out "abc:in" but not "abc2:in".
    const std::string own = std::string(jack_get_client_name(m_Client)) + ":";
    for (const char** p = ports; p && *p; ++p)
        if (std::string(*p).rfind(own, 0) != 0) names.push_back(*p);
    if (ports) jack_free(ports);
    return names;
}

std::string JackSession::OwnPortName(bool output) const {
    _jack_port* p = output ? m_OutPort.load() : m_InPort.load();
    return p ? std::string(jack_port_name(p)) : std::string();
}

// Works on a plain pointer that callers load from the atomic and store back, so Process sees a
// port only once it is registered. A port that exists is kept under its first name, whatever name
// is passed.
bool JackSession::Register(_jack_port*& port, const std::string& name, bool output,
                           std::string* reason) {
    if (port) return true;
    port = jack_port_register(m_Client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                              output ? JackPortIsOutput : JackPortIsInput, 0);
    if (!port && reason) *reason = "cannot make the JACK MIDI port \"" + name + "\"";
    return port != nullptr;
}

bool JackSession::Prepare(const std::string& port, bool output) {
    if (!Open()) return false;
    _jack_port* p = output ? m_OutPort.load() : m_InPort.load();
    if (!Register(p, port, output, nullptr)) return false;
    (output ? m_OutPort : m_InPort) = p;
    return true;
}

bool JackSession::OpenOutput(const std::string& port, const std::string& destination,
                             std::string* reason) {
    if (!Open(reason)) return false;
    _jack_port* p = m_OutPort.load();
    if (!Register(p, port, true, reason)) return false;
    m_OutPort = p;
    // Drops connections left from an earlier destination, so that events do not go to both.
    jack_port_disconnect(m_Client, p);
    if (!destination.empty() &&
        jack_connect(m_Client, jack_port_name(p), destination.c_str()) != 0) {
        if (reason) *reason = "cannot connect to the JACK MIDI port \"" + destination + "\"";
        return false;
    }
    m_OutOpen = true;
    return true;
}

// Lowering the flag first makes Write refuse and Process discard what is queued, before the port
// is disconnected.
void JackSession::CloseOutput() {
    m_OutOpen = false;
    if (m_Client && m_OutPort.load()) jack_port_disconnect(m_Client, m_OutPort.load());
}

bool JackSession::OpenInput(const std::string& port, const std::string& source,
                            std::string* reason) {
    if (!Open(reason)) return false;
    _jack_port* p = m_InPort.load();
    if (!Register(p, port, false, reason)) return false;
    m_InPort = p;
    jack_port_disconnect(m_Client, p);
    // JACK takes the sending port first, so the arguments stand the other way round than in
    // OpenOutput.
    if (!source.empty() && jack_connect(m_Client, source.c_str(), jack_port_name(p)) != 0) {
        if (reason) *reason = "cannot connect the JACK MIDI port \"" + source + "\"";
        return false;
    }
    // What came before the port was ours is not an answer to us.
    jack_ringbuffer_read_advance(Ring(m_InQueue), jack_ringbuffer_read_space(Ring(m_InQueue)));
    m_Overrun = 0;
    m_InOpen = true;
    return true;
}

void JackSession::CloseInput() {
    m_InOpen = false;
    if (m_Client && m_InPort.load()) jack_port_disconnect(m_Client, m_InPort.load());
}

bool JackSession::Write(const uint8_t* data, std::size_t count) {
    if (!m_Client || m_Lost || !m_OutOpen || count == 0 || count > kMaxEvent) return false;
    // An event is queued whole or not at all. A ring of 4096 holds 4095 bytes: three events of
    // 1024 take 3 * 1028 = 3084, and a fourth would need 4112, so it is refused.
    if (jack_ringbuffer_write_space(Ring(m_OutQueue)) < sizeof(Size) + count) return false;
    const Size n = Size(count);
    jack_ringbuffer_write(Ring(m_OutQueue), reinterpret_cast<const char*>(&n), sizeof n);
    jack_ringbuffer_write(Ring(m_OutQueue), reinterpret_cast<const char*>(data), count);
    // Counts the event's bytes without the size prefix, as Process does for m_Taken, so the two
    // can be compared.
    m_Written += count;
    return true;
}

// Does not wait: it returns 0 when nothing is queued. It must stay the queue's one reader, as a
// JACK ring buffer allows a single reader and a single writer.
std::size_t JackSession::Read(uint8_t* data, std::size_t max) {
    if (!m_InQueue) return 0;
    return jack_ringbuffer_read(Ring(m_InQueue), reinterpret_cast<char*>(data), max);
}

// Called on JACK's real-time thread in each cycle, so it must not lock, allocate or block.
int JackSession::Process(uint32_t frames, void* arg) {
    auto* self = static_cast<JackSession*>(arg);
    if (_jack_port* port = self->m_OutPort.load()) {
        void* buffer = jack_port_get_buffer(port, frames);
        // Needed in every cycle, even with nothing to send, as JACK does not empty an output
        // buffer itself.
        jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* q = Ring(self->m_OutQueue);
        uint64_t taken = 0;
        while (true) {
            Size n = 0;
            // Only peeked, so an event that cannot go now stays whole in the queue.
            if (jack_ringbuffer_peek(q, reinterpret_cast<char*>(&n), sizeof n) < sizeof n) break;
            // Write stores the size and the bytes in two steps; a cycle that falls between them
            // sees the size alone and leaves the event for later.
            if (jack_ringbuffer_read_space(q) < sizeof n + n) break;
            if (!self->m_OutOpen) {
                // A closed output's queue is emptied, not sent.
                jack_ringbuffer_read_advance(q, sizeof n + n);
                continue;
            }
            // What does not fit this cycle's buffer waits for the next one.
            if (jack_midi_max_event_size(buffer) < n) break;
            // Events all get frame 0, which keeps their queue order, since JACK requires times
            // that do not decrease.
            jack_midi_data_t* out = jack_midi_event_reserve(buffer, 0, n);
            if (!out) break;
            jack_ringbuffer_read_advance(q, sizeof n);
            jack_ringbuffer_read(q, reinterpret_cast<char*>(out), n);
            taken += n;
        }
        if (taken) self->m_Taken += taken;
    }
    if (_jack_port* port = self->m_InPort.load()) {
        void* buffer = jack_port_get_buffer(port, frames);
        if (self->m_InOpen) {
            jack_ringbuffer_t* q = Ring(self->m_InQueue);
            const uint32_t count = jack_midi_get_event_count(buffer);
            for (uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t e{};
                if (jack_midi_event_get(&e, buffer, i) != 0) continue;
                for (std::size_t k = 0; k < e.size; ++k) {
                    const uint8_t b = e.buffer[k];
                    // Tested byte by byte because a clock byte may stand inside a long message: F0
                    // 01 F8 02 F7 is queued as F0 01 02 F7.
                    if (b >= 0xF8) continue;  // real-time bytes are not data
                    if (jack_ringbuffer_write(q, reinterpret_cast<const char*>(&b), 1) != 1)
                        self->m_Overrun += 1;
                }
            }
        }
    }
    return 0;
}

}  // namespace morvelin
