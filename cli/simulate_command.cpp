// morvelin-cli simulate: a simulated Vortan on a pseudo-terminal.
//
//   simulate --serial [--database DB] [--state DIR] [--baud N | --no-pace]
//
// Prints the path to give the editor (Comms Type Serial, that port), then
// serves until interrupted. Lines on standard input make it send on its
// own:  text CODE WORDS... | error WORDS... | userobj PATH CMD ID TYPE VALUE
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_command.h"
#include "cli/options.h"
#include "core/dbase/database_file.h"
#include "core/device/device_receiver.h"
#include "core/endpoints/midi_endpoints.h"
#include "core/link/link_settings.h"
#include "core/link/sysex_codec.h"
#include "core/simulator/simulated_vortan.h"

namespace morvelin::cli {

namespace {

// This is the type a signal handler may set portably. Both serve loops test it once a round, so a
// signal ends them through their normal way out and the closing steps still run.
volatile std::sig_atomic_t g_Stop = 0;
void OnSignal(int) { g_Stop = 1; }

void HelpSimulate(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: morvelin-cli simulate --serial [--database DB] [--state DIR]\n"
        "                             [--baud N | --no-pace] [--id N]\n"
        "       morvelin-cli simulate --jack [--database DB] [--state DIR] [--no-pace]\n"
        "       morvelin-cli simulate --midi PORT [--database DB] [--state DIR] [--no-pace]\n\n"
        "--serial runs a simulated Vortan on a pseudo-terminal and prints its path on\n"
        "the first line; give that path to the editor (Preferences > Comms Type:\n"
        "Serial, then Preferences > Serial config) or to `device --serial PATH`.\n"
        "--jack offers a JACK MIDI port pair instead (a JACK server must run) and\n"
        "prints the names of its input and output ports; pick them in MIDI config.\n"
        "--midi PORT uses the MIDI system the editor uses (ALSA when /dev/snd/seq\n"
        "exists, otherwise JACK): it connects to the existing port pair PORT names (a\n"
        "port number, an exact port name, or text in one), or, when there is none and\n"
        "PORT is not a number, offers ports of its own named PORT and prints them.\n\n"
        "It answers get program with the program it holds, stores a program sent to it\n"
        "when it reads with its database (answering an error report when it does not),\n"
        "answers get database with its database, and keeps user files and setup.\n\n"
        "  --database DB  the database it holds (default: the editor's, the demo one)\n"
        "  --state DIR    folder of its program, user files and setup (default: memory)\n"
        "  --baud N       paces its answers at N baud (default 38400)\n"
        "  --no-pace      answers as fast as the line takes them (serial; MIDI always\n"
        "                 goes at its wire rate)\n"
        "  --id N         its device address (default 1)\n\n"
        "Lines on standard input make it send messages of its own:\n"
        "  text CODE WORDS...               a text (CODE 34, 36 or 38)\n"
        "  error WORDS...                   an error report\n"
        "  userobj PATH CMD ID TYPE VALUE   a user-object record\n"
        "  silent on|off                    stops (or starts again) answering requests\n"
        "Stop it with Ctrl+C.\n");
}

void HandleCommand(SimulatedVortan& sim, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (word == "text") {
        std::istringstream r(rest);
        int code = 0;
        r >> code;
        std::string text;
        std::getline(r >> std::ws, text);
        if (code != kCodeText34 && code != kCodeText36 && code != kCodeText38) {
            std::fprintf(stderr, "simulate: text needs code 34, 36 or 38\n");
            return;
        }
        sim.SendText(code, text);
    } else if (word == "error") {
        sim.SendError(rest);
    } else if (word == "silent") {
        // A device that has stopped answering (its own messages still go).
        sim.SetAnswering(rest != "on");
    } else if (word == "userobj") {
        std::istringstream r(rest);
        UserObjectRecord rec;
        unsigned long id = 0;
        float value = 0;
        r >> rec.path >> rec.command >> std::hex >> id >> std::dec >> rec.type >> value;
        if (!r) {
            std::fprintf(stderr, "simulate: userobj PATH CMD ID TYPE VALUE\n");
            return;
        }
        rec.id = uint32_t(id);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        rec.size = 4;
        rec.data = {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
        sim.SendUserObject(rec);
    } else if (!word.empty()) {
        std::fprintf(stderr, "simulate: unknown command \"%s\"\n", word.c_str());
    }
}

// Reads commands from standard input when a line is complete; false once
// it is closed.
bool ReadCommands(SimulatedVortan& sim, std::string& pending) {
    char c[512];
    // One read per call, because the caller has polled only once; a second read could block and
    // stop the device from answering.
    ssize_t n = ::read(0, c, sizeof c);
    // End of input and a read error both end the commands, but the caller goes on serving. Only a
    // line break completes a command, so a last piece without one is not run.
    if (n <= 0) return false;
    pending.append(c, std::size_t(n));
    std::size_t nl;
    // A read can bring several lines or part of one. After "error a\ntext 3" the first command
    // runs and "text 3" waits in `pending` for its remainder.
    while ((nl = pending.find('\n')) != std::string::npos) {
        HandleCommand(sim, pending.substr(0, nl));
        pending.erase(0, nl + 1);
    }
    return true;
}

// `portName` empty: ports of its own, "Vortan:MIDI in" and "Vortan:MIDI
// out". Otherwise the existing port pair `portName` names, or ports of its
// own in a client of that name when there is none.
int RunMidi(SimulatedVortan& sim, MidiApi api, const std::string& portName) {
    SetMidiClientName(portName.empty() ? "Vortan" : portName);
    const MidiPortList& ports = SystemMidiPorts(MidiApiName(api));
    // The simulator receives from the port the editor sends to, so it
    // listens to the output of that name and sends to the input.
    bool existing = false;
    if (!portName.empty()) {
        existing = ports.Find(true, portName, true) >= 0 && ports.Find(false, portName, true) >= 0;
        if (!existing && portName.find_first_not_of("0123456789") == std::string::npos) {
            PrintError("there is no MIDI port " + portName);
            return kExitFailed;
        }
        if (existing) SetMidiClientName("Vortan");
    }
    MidiIn in({api, existing ? portName : std::string(), true, !existing, "MIDI in"}, ports);
    MidiOut out({api, existing ? portName : std::string(), true, !existing, "MIDI out"}, ports);
    if (in.Open() != kCommOk || out.Open() != kCommOk) {
        const std::string reason =
            in.IsOpen() ? out.GetErrorText(kCommBadDevice) : in.GetErrorText(kCommBadDevice);
        PrintError(std::string("cannot open ") + MidiApiName(api) + " MIDI ports: " + reason);
        return kExitFailed;
    }
    std::printf("%s\n%s\n", in.PortName().c_str(), out.PortName().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    in.SetBlockHandler([&](const uint8_t* d, std::size_t n) { sim.Feed(d, n); });
    bool lost = false;
    auto failed = [&](bool, const std::string& reason) {
        PrintError(reason);
        lost = true;
    };
    in.SetFailureHandler(failed);
    out.SetFailureHandler(failed);
    sim.send = [&](const std::string& m) {
        out.SendLong(reinterpret_cast<const uint8_t*>(m.data()), m.size());
    };
    sim.log = [](const std::string& line) {
        std::fprintf(stderr, "vortan: %s\n", Printable(line, true).c_str());
    };
    bool stdinOpen = true;
    std::string stdinLine;
    while (!g_Stop && !lost) {
        int wait = 50;
        for (int d : {in.ServiceDelayMs(), out.ServiceDelayMs()})
            if (d >= 0 && d < wait) wait = d;
        pollfd fd{0, short(stdinOpen ? POLLIN : 0), 0};
        ::poll(&fd, 1, wait);
        if (stdinOpen && (fd.revents & (POLLIN | POLLHUP)))
            stdinOpen = ReadCommands(sim, stdinLine);
        in.Service();
        out.Service();
    }
    return lost ? kExitFailed : kExitOk;
}

// What the command line asks for.
struct SimulateOptions {
    bool serialMode = false, jackMode = false, midiMode = false, pace = true;
    std::string database, state, midiPort;
    int baud = 38400, id = 1;
};

// False (after a message) when the command line is wrong.
bool ParseSimulateOptions(const std::vector<std::string>& args, SimulateOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--serial") {
            o.serialMode = true;
        } else if (a == "--jack") {
            o.jackMode = true;
        } else if (a == "--midi") {
            o.midiMode = true;
            if (!OptionValue(args, i, a, o.midiPort)) return false;
        } else if (a == "--no-pace") {
            o.pace = false;
        } else if (a == "--database") {
            if (!OptionValue(args, i, a, o.database)) return false;
        } else if (a == "--state") {
            if (!OptionValue(args, i, a, o.state)) return false;
        } else if (a == "--baud" || a == "--id") {
            if (!OptionValue(args, i, a, v)) return false;
            const bool isBaud = a == "--baud";
            long n = 0;
            if (!WholeNumber(v, isBaud ? 300 : 0, isBaud ? 4000000 : 127, n)) {
                PrintError(a + " needs a number, not \"" + v + "\"");
                return false;
            }
            (isBaud ? o.baud : o.id) = int(n);
        } else {
            PrintError("unknown option \"" + a + "\"");
            return false;
        }
    }
    if (int(o.serialMode) + int(o.jackMode) + int(o.midiMode) != 1) {
        PrintError(
            "give one of --serial (a pseudo-terminal), --jack (a JACK MIDI port pair) or "
            "--midi PORT; see simulate --help");
        return false;
    }
    return true;
}

// The simulator on a pseudo-terminal of its own (its path printed), its
// answers paced to `baud` unless `pace` is false, until a signal ends it.
int RunSerial(SimulatedVortan& sim, int baud, bool pace) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        PrintError(std::string("cannot make a pseudo-terminal: ") + std::strerror(errno));
        return kExitFailed;
    }
    const std::string path = ptsname(master);
    // The simulator keeps the far end open itself, so the terminal lives
    // on while the editor closes and opens it again, and sets it raw so
    // the line carries the bytes as they are.
    int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave >= 0 && tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    std::deque<char> outgoing;
    sim.send = [&](const std::string& m) { outgoing.insert(outgoing.end(), m.begin(), m.end()); };
    sim.log = [](const std::string& line) {
        std::fprintf(stderr, "vortan: %s\n", Printable(line, true).c_str());
    };

    // Pacing: no more bytes than a line of `baud` carries (10 bits a
    // byte) since the answer began.
    const int tickMs = 10;
    using Clock = std::chrono::steady_clock;
    Clock::time_point paceStart{};
    std::size_t pacedBytes = 0;
    bool stdinOpen = true;
    std::string stdinLine;
    while (!g_Stop) {
        pollfd fds[2] = {{master, POLLIN, 0}, {0, short(stdinOpen ? POLLIN : 0), 0}};
        ::poll(fds, 2, outgoing.empty() ? 200 : tickMs);
        uint8_t buf[4096];
        while (true) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            sim.Feed(buf, std::size_t(n));
        }
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP)))
            stdinOpen = ReadCommands(sim, stdinLine);
        if (!outgoing.empty()) {
            std::size_t allowed = outgoing.size();
            if (pace) {
                if (pacedBytes == 0) paceStart = Clock::now();
                auto us =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - paceStart)
                        .count();
                std::size_t budget = std::size_t(double(us) * baud / 10.0 / 1e6) + 1;
                allowed = budget > pacedBytes ? std::min(allowed, budget - pacedBytes) : 0;
            }
            if (allowed > 0) {
                std::string chunk(outgoing.begin(), outgoing.begin() + long(allowed));
                ssize_t n = ::write(master, chunk.data(), chunk.size());
                if (n > 0) {
                    outgoing.erase(outgoing.begin(), outgoing.begin() + n);
                    pacedBytes += std::size_t(n);
                }
            }
            if (outgoing.empty()) pacedBytes = 0;
        }
    }
    if (slave >= 0) ::close(slave);
    ::close(master);
    return kExitOk;
}

int RunSimulate(const std::vector<std::string>& args) {
    SimulateOptions o;
    if (!ParseSimulateOptions(args, o)) return kExitUsage;
    SimulatedVortan sim;
    sim.SetAddress(uint8_t(o.id));
    std::string database = o.database;
    if (database.empty()) database = DatabaseFileName(-1).path;
    if (!sim.LoadDatabase(database)) {
        PrintError("cannot read the database \"" + database + "\"");
        return kExitFailed;
    }
    if (!o.state.empty()) sim.SetStateFolder(o.state);
    if (o.jackMode) return RunMidi(sim, MidiApi::Jack, std::string());
    if (o.midiMode) {
        if (o.midiPort.empty()) {
            PrintError("--midi needs a port name or number");
            return kExitUsage;
        }
        return RunMidi(sim, ChooseMidiApi(LinkSettings::Read().midiSystem), o.midiPort);
    }
    return RunSerial(sim, o.baud, o.pace);
}

const CommandFamily kFamily{"simulate", "a simulated Vortan on a pseudo-terminal", &RunSimulate,
                            &HelpSimulate};

}  // namespace

}  // namespace morvelin::cli
