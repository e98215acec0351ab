/*
 * Turns link settings into a transport choice, builds the input and output endpoints for that
 * choice, and drives a link on the calling thread. ChoiceFromSettings feeds MakeEndpoints, which
 * hands ownership of the endpoints to the link; RunLinkUntil then alternates between waiting on
 * the link's descriptors and letting it service them.
 */
#include "core/endpoints/endpoints.h"

#include <poll.h>

#include <chrono>
#include <vector>

#include "core/endpoints/midi_endpoints.h"
#include "core/endpoints/serial_port.h"
#include "core/link/file_output.h"

namespace morvelin {

TransportChoice ChoiceFromSettings(const LinkSettings& settings) {
    TransportChoice c;
    c.transport = settings.transport;
    c.serial = settings.serial;
    c.midiApi = ChooseMidiApi(settings.midiSystem);
    c.midiIn = settings.midiIn;
    c.midiOut = settings.midiOut;
    if (!settings.midiPortsChosen) {
        // Nothing chosen yet (a first start): the first ports there are.
        c.midiIn = c.midiOut = "0";
        // Without loose matching, "0" would have to be a port's name rather than its number.
        c.looseNames = true;
    }
    c.inputBlockSize = std::size_t(settings.inputBlockSize);
    return c;
}

void MakeEndpoints(SysexLink& link, const TransportChoice& choice, const MidiPortList* ports) {
    switch (choice.transport) {
    case kTransportSerial:
        link.SetEndpoints(std::make_unique<SerialPortInput>(),
                          std::make_unique<SerialPort>(choice.serial));
        break;
    case kTransportFile:
        link.SetEndpoints(nullptr, std::make_unique<FileOutput>(choice.filePath));
        break;
    // A transport value that is neither serial nor file also ends up here as MIDI.
    default: {
        const MidiPortList& list = ports ? *ports : SystemMidiPorts(MidiApiName(choice.midiApi));
        MidiPortChoice in{choice.midiApi, choice.midiIn, choice.looseNames, false, kOwnMidiInName};
        MidiPortChoice out{choice.midiApi, choice.midiOut, choice.looseNames, false,
                           kOwnMidiOutName};
        link.SetEndpoints(std::make_unique<MidiIn>(in, list, choice.inputBlockSize),
                          std::make_unique<MidiOut>(out, list));
        break;
    }
    }
}

bool RunLinkUntil(SysexLink& link, const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // With -1 this lies in the past, but it is read only when timeoutMs is not negative.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        int wait = link.ServiceDelayMs();
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // The condition is tested before the time, so a timeout of 0 still returns true when
            // the work is already done.
            if (left <= 0) return false;
            // The shorter time wins: a service delay of 10 with 4 ms left waits 4.
            if (wait < 0 || wait > left) wait = int(left);
        }
        std::vector<pollfd> fds;
        for (int fd : link.WaitFds()) fds.push_back({fd, POLLIN, 0});
        // Nothing to wait for and no time set: look again soon, so a loop
        // never sleeps on a link that wakes by itself.
        if (wait < 0) wait = 50;
        ::poll(fds.data(), nfds_t(fds.size()), wait);
        link.Service();
    }
    return true;
}

}  // namespace morvelin
