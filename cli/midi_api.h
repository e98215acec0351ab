// The MIDI system and port lookup of the command-line tool, the same
// choice the editor makes: the ALSA sequencer when its device exists,
// otherwise JACK.
#pragma once

#include <rtmidi/RtMidi.h>

#include <string>

namespace morvelin::cli {

// ALSA when /dev/snd/seq exists and its sequencer opens, otherwise JACK;
// always JACK when `jackOnly`.
RtMidi::Api ChooseMidiApi(bool jackOnly);
// "ALSA" or "JACK".
const char* MidiApiName(RtMidi::Api api);

// The port `portName` names: a number is the port's index in the list, any
// other text a port of exactly that name, or else the first port whose
// name contains it. -1 when none.
int FindPort(RtMidi& client, const std::string& portName);

// Every port name of `client`, one a line, for an error message.
std::string PortList(RtMidi& client);

}  // namespace morvelin::cli
