// The MIDI system the endpoints use and the ports it offers.
//
// Over ALSA the ports are RtMidi's. Over JACK the program has one client,
// named after the program, whose two ports keep their names for the
// client's life (see jack_session.h); the lists then name the other
// clients' MIDI ports. JACK's library writes its complaints (some thirty
// lines when no server runs) to the terminal; they are kept instead, and
// the endpoints give one line of reason.
#pragma once

#include <string>
#include <vector>

namespace morvelin {

enum class MidiApi { None, Alsa, Jack };

// The system: "ALSA" or "JACK" insists on that one; anything else takes
// ALSA where its sequencer opens, otherwise JACK.
MidiApi ChooseMidiApi(const std::string& preference);
// "ALSA", "JACK" or "".
const char* MidiApiName(MidiApi api);

// The name of this program's MIDI client ("Morvelin", "morvelin-cli",
// "Vortan"); set once at start, before any endpoint opens.
void SetMidiClientName(const std::string& name);
const std::string& MidiClientName();

// The ports there are, as an endpoint and the MIDI Configuration dialog
// see them. A test gives a list that does not depend on the machine.
class MidiPortList {
public:
    virtual ~MidiPortList();
    // Inputs: the ports that can be listened to (others' outputs);
    // outputs: the ports that can be sent to. In a stable order.
    virtual std::vector<std::string> Names(bool input) const = 0;
    // "ALSA", "JACK" or "" (none available).
    virtual std::string SystemName() const = 0;
    // The index of the port `wanted` names (see FindMidiPort), or -1.
    int Find(bool input, const std::string& wanted, bool loose = false) const;
};

// The ports of the system chosen by `preference` (see ChooseMidiApi).
const MidiPortList& SystemMidiPorts(const std::string& preference = std::string());

// The index of the port `wanted` names among `names`: exactly that name;
// when `loose`, also a number (the index) or else the first name that
// contains the text. -1 when none.
int FindMidiPort(const std::vector<std::string>& names, const std::string& wanted, bool loose);

// The names one a line, for an error message.
std::string PortListText(const std::vector<std::string>& names);

}  // namespace morvelin
