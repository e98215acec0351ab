// Making the endpoints of a transport, and running a link without a
// window: the one path the editor and the command-line tool share.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/endpoints/midi_system.h"
#include "core/link/link_settings.h"
#include "core/link/sysex_link.h"

namespace morvelin {

// Where the link's endpoints go.
struct TransportChoice {
    int transport = kTransportMidi;
    SerialSettings serial;  // Serial: the port and its line settings
    MidiApi midiApi = MidiApi::Jack;
    std::string midiIn, midiOut;  // MIDI: the ports listened and sent to
    bool looseNames = false;      // a number or part of a name also finds a port
    std::string filePath;         // To file: the file (empty: asked for each message)
    std::size_t inputBlockSize = 8192;
};

// The choice the settings make.
TransportChoice ChoiceFromSettings(const LinkSettings& settings);

// The names of this program's own MIDI ports.
inline constexpr const char* kOwnMidiInName = "Vortan in";
inline constexpr const char* kOwnMidiOutName = "Vortan out";

// Gives the link the endpoints of `choice`; the MIDI ports are looked up
// in `ports` (the system's when none).
void MakeEndpoints(SysexLink& link, const TransportChoice& choice,
                   const MidiPortList* ports = nullptr);

// Runs the link until `done` is true or `timeoutMs` (-1: no limit) has
// passed, waiting on its endpoints' descriptors and times; false when it
// stopped for the time.
bool RunLinkUntil(SysexLink& link, const std::function<bool()>& done, int timeoutMs = -1);

}  // namespace morvelin
