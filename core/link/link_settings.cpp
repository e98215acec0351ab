/*
 * Collects the stored values of the link into one LinkSettings and writes back the transport and
 * the port names. Read starts from the struct's own defaults, offers them as fallbacks, and
 * overwrites a number only when the stored one is in range.
 */
#include "core/link/link_settings.h"

#include "core/settings/setting_names.h"
#include "core/settings/settings.h"

namespace morvelin {

LinkSettings LinkSettings::Read() {
    LinkSettings s;
    const int transport = ReadIntSetting(kDriversSection, kCommNameKey, int16_t(s.transport));
    if (transport >= -1 && transport <= 2) s.transport = transport;
    const int address = ReadIntSetting(kDriversSection, kMidiIdKey, int16_t(s.address));
    // The range is tested before narrowing: 300 cast straight to uint8_t would become 44.
    if (address >= 0 && address <= 127) s.address = uint8_t(address);
    // A value no setting holds tells a missing key from a stored one.
    const std::string missing(1, '\x01');
    const std::string in = ReadTextSetting(kDriversSection, kMidiInKey, missing);
    const std::string out = ReadTextSetting(kDriversSection, kMidiOutKey, missing);
    // One stored name is enough; the other then keeps its default although the ports count as
    // chosen.
    s.midiPortsChosen = in != missing || out != missing;
    if (in != missing) s.midiIn = in;
    if (out != missing) s.midiOut = out;
    const std::string system = ReadTextSetting(kDriversSection, kMidiSystemKey, "");
    if (system == "ALSA" || system == "JACK") s.midiSystem = system;
    const int piece = ReadIntSetting(kMidiSection, kSendBufferSizeKey, int16_t(s.pieceSize));
    if (piece > 0) s.pieceSize = piece;
    const int timeout = ReadIntSetting(kMidiSection, kReplyTimeoutKey, int16_t(s.replyTimeout));
    // Zero is accepted here, unlike for the two sizes, because it stands for no timeout.
    if (timeout >= 0) s.replyTimeout = timeout;
    const int block =
        ReadIntSetting(kMidiDeviceConfigSection, kSizeInBuffersKey, int16_t(s.inputBlockSize));
    if (block > 0) s.inputBlockSize = block;
    s.serial = SerialSettings::Read();
    return s;
}

void WriteTransportSetting(int transport) {
    WriteIntSetting(kDriversSection, kCommNameKey, transport);
}

void WriteMidiPortSettings(const std::string& input, const std::string& output) {
    // An empty input leaves the stored name as it was, whereas an empty output overwrites it.
    if (!input.empty()) WriteTextSetting(kDriversSection, kMidiInKey, input);
    WriteTextSetting(kDriversSection, kMidiOutKey, output);
}

}  // namespace morvelin
