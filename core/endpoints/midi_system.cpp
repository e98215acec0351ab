#include "core/endpoints/midi_system.h"

#include <rtmidi/RtMidi.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "core/endpoints/jack_session.h"

namespace morvelin {

namespace {
std::string& ClientName() {
    static std::string name = "Morvelin";
    return name;
}

bool AlsaOpens() {
    static const bool opens = [] {
        struct stat st {};
        // Without the sequencer device ALSA cannot open; trying only
        // fills the terminal with its complaints.
        if (::stat("/dev/snd/seq", &st) != 0) return false;
        try {
            RtMidiOut probe(RtMidi::LINUX_ALSA, ClientName());
            return probe.getCurrentApi() == RtMidi::LINUX_ALSA;
        } catch (const RtMidiError&) {
            return false;
        }
    }();
    return opens;
}

// ALSA's ports through RtMidi.
std::vector<std::string> AlsaPorts(bool input) {
    std::vector<std::string> names;
    auto list = [&](RtMidi& client) {
        client.setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
        for (unsigned i = 0; i < client.getPortCount(); ++i) names.push_back(client.getPortName(i));
    };
    try {
        if (input) {
            RtMidiIn client(RtMidi::LINUX_ALSA, ClientName());
            list(client);
        } else {
            RtMidiOut client(RtMidi::LINUX_ALSA, ClientName());
            list(client);
        }
    } catch (const RtMidiError&) {}
    return names;
}

class SystemPorts : public MidiPortList {
public:
    explicit SystemPorts(MidiApi api) : m_Api(api) {}
    std::vector<std::string> Names(bool input) const override {
        switch (m_Api) {
        case MidiApi::Alsa: return AlsaPorts(input);
        case MidiApi::Jack: return JackSession::Get().OtherPorts(input);
        default: return {};
        }
    }
    std::string SystemName() const override {
        if (m_Api == MidiApi::Jack && !JackSession::Get().Open()) return std::string();
        return MidiApiName(m_Api);
    }

private:
    MidiApi m_Api;
};
}  // namespace

MidiApi ChooseMidiApi(const std::string& preference) {
    if (preference == "JACK") return MidiApi::Jack;
    if (preference == "ALSA") return MidiApi::Alsa;
    return AlsaOpens() ? MidiApi::Alsa : MidiApi::Jack;
}

const char* MidiApiName(MidiApi api) {
    switch (api) {
    case MidiApi::Alsa: return "ALSA";
    case MidiApi::Jack: return "JACK";
    default: return "";
    }
}

void SetMidiClientName(const std::string& name) { ClientName() = name; }
const std::string& MidiClientName() { return ClientName(); }

MidiPortList::~MidiPortList() = default;

int MidiPortList::Find(bool input, const std::string& wanted, bool loose) const {
    return FindMidiPort(Names(input), wanted, loose);
}

const MidiPortList& SystemMidiPorts(const std::string& preference) {
    static const SystemPorts alsa(MidiApi::Alsa), jack(MidiApi::Jack);
    return ChooseMidiApi(preference) == MidiApi::Alsa ? static_cast<const MidiPortList&>(alsa)
                                                      : jack;
}

int FindMidiPort(const std::vector<std::string>& names, const std::string& wanted, bool loose) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return int(i);
    if (!loose || wanted.empty()) return -1;
    if (wanted.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long n = std::strtoul(wanted.c_str(), nullptr, 10);
        return n < names.size() ? int(n) : -1;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].find(wanted) != std::string::npos) return int(i);
    return -1;
}

std::string PortListText(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += "  " + std::to_string(i) + ": " + names[i] + "\n";
    return list.empty() ? "  (none)\n" : list;
}

}  // namespace morvelin
