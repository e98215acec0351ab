// Every setting of the device link, read in one place by the editor and
// the command-line tool alike, with one set of defaults.
#pragma once

#include <cstdint>
#include <string>

#include "core/link/serial_line.h"

namespace morvelin {

struct LinkSettings {
    int transport = -1;   // [Drivers] CommName: -1 none chosen, 0 MIDI, 1 Serial, 2 To file
    uint8_t address = 1;  // [Drivers] MIDI ID, 0 to 127
    std::string midiIn = "SB16 MIDI In";
    std::string midiOut = "SB16 MIDI Out";
    // Whether MIDI In or MIDI Out is stored; when neither is, the first
    // ports there are stand for them and no notice is due.
    bool midiPortsChosen = false;
    // "ALSA" or "JACK" to insist on one; empty: ALSA where its sequencer
    // opens, otherwise JACK.
    std::string midiSystem;
    int pieceSize = 2048;       // [Midi] SendBufferSize
    int replyTimeout = 10;      // [Midi] ReplyTimeout, seconds; 0: never
    int inputBlockSize = 8192;  // [Midi Device Config] SizeInBuffers
    SerialSettings serial;

    // The stored values; a value out of its range takes the default.
    static LinkSettings Read();
};

// [Drivers] CommName.
void WriteTransportSetting(int transport);
// [Drivers] MIDI In and MIDI Out (an empty input name is not stored).
void WriteMidiPortSettings(const std::string& input, const std::string& output);

}  // namespace morvelin
