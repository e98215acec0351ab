// morvelin-cli device: the device operations of the editor, from a shell.
//
//   device send FILE          send a program (reply awaited)
//   device get OUT            fetch the program into OUT
//   device get-dbase OUT      fetch the module database description into OUT
//   device get-files OUT      fetch the user files (the whole message) into OUT
//   device send-files IN      send user files (.bim coded, others byte for byte)
//   device get-setup OUT      fetch the setup into OUT
//   device send-setup IN      send the setup
//
// Transport: --serial PATH, --midi PORT, --jack PORT or --to-file OUT; without one, the editor's
// settings ([Drivers] CommName, [Serial]). --id N, --database DB,
// --timeout S.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/options.h"
#include "core/dbase/database_file.h"
#include "core/dbase/ndr_dbase.h"
#include "core/device/device_ops.h"
#include "core/device/device_receiver.h"
#include "core/endpoints/endpoints.h"
#include "core/io/safe_write.h"
#include "core/link/file_output.h"
#include "core/link/link_settings.h"
#include "core/link/message_receiver.h"
#include "core/link/sysex_codec.h"
#include "core/link/sysex_link.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/ndr_file.h"
#include "core/settings/setting_names.h"
#include "core/settings/settings.h"

namespace morvelin::cli {

namespace {

void HelpDevice(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: morvelin-cli device OPERATION ARG [options]\n\n"
        "Operations:\n"
        "  send FILE        sends the program FILE (.ndr or .ndx) and waits for the answer\n"
        "  get OUT          fetches the program held by the Vortan into OUT\n"
        "  get-dbase OUT    fetches the module database description into OUT\n"
        "  get-files OUT    fetches the user files into OUT (the whole message, .bin)\n"
        "  send-files IN    sends user files: a .bim image coded, any other file as is\n"
        "  get-setup OUT    fetches the setup into OUT (.bin)\n"
        "  send-setup IN    sends the setup\n\n"
        "Options:\n"
        "  --serial PATH    the serial line (a port or the path `simulate --serial` printed)\n"
        "  --midi PORT      MIDI ([Drivers] MIDI System, or ALSA when /dev/snd/seq exists,\n"
        "                   otherwise JACK): the port\n"
        "                   pair PORT names, a port number, an exact name or text in one\n"
        "  --jack PORT      the same over JACK, whatever the system\n"
        "  --to-file OUT    writes the message into OUT instead of sending it\n"
        "  --id N           the device address (default [Drivers] MIDI ID, 1)\n"
        "  --database DB    the module database (default: the editor's)\n"
        "  --timeout S      seconds to wait for a reply (default [Midi] ReplyTimeout, 10)\n\n"
        "Without --serial, --midi, --jack or --to-file the editor's settings choose the\n"
        "transport (Serial: [Serial] Port; MIDI: [Drivers] MIDI In and MIDI Out).\n"
        "A \"Vortan Error\" answer is printed and gives exit status 1.\n");
}

// Keeps the complete message (and prints device errors).
class CliReceiver : public LinkReceiver {
public:
    std::unique_ptr<MessageReceiver> CreateReceiver(int, std::string_view) override {
        return std::make_unique<MessageReceiver>();
    }
    void ProcessReceived(ReplyTarget*, std::unique_ptr<MessageReceiver> r, int code) override {
        if (code == kCodeDeviceError) {
            r->SetPosition(kHeadSize);
            std::fprintf(stderr, "%s: %s\n", kDeviceErrorCaption, Printable(r->Text()).c_str());
            deviceError = true;
        }
        if (code == kCodeAccepted23 || code == kCodeUserObject) return;  // not an answer
        if (code == kCodeText34 || code == kCodeText36 || code == kCodeText38) {
            r->SetPosition(kHeadSize);
            // The device's text may hold control bytes (a terminal's
            // escape sequences): they are shown, not obeyed.
            std::fprintf(stderr, "MIDI Data: %s\n",
                         Printable(r->Text(kMaxDeviceText), true).c_str());
            return;
        }
        lastCode = code;
        message = r->Bytes();
        answered = true;
    }
    bool answered = false;
    bool deviceError = false;
    int lastCode = -1;
    std::string message;
};

// Writes like every other writer: a flushed temporary file renamed over
// the target, so a full disk or a size limit leaves the old file whole; a
// FIFO, a folder or a device is refused.
bool WriteFile(const std::string& path, const std::string& bytes) {
    std::string reason;
    if (!ReplaceFileSafely(path, bytes, &reason)) {
        PrintError("cannot write \"" + path + "\": " + reason);
        return false;
    }
    return true;
}

// What the command line asks for.
struct DeviceOptions {
    std::string op, arg;  // the operation and its file
    std::string serial, toFile, database, midiPort;
    bool jackOnly = false;
    int id = 1;
    int timeout = 0;
};

// Reads the options over the settings' address and reply timeout; false
// (after a message) when the command line is wrong.
bool ParseDeviceOptions(const std::vector<std::string>& args, const LinkSettings& settings,
                        DeviceOptions& o) {
    std::vector<std::string> positional;
    o.id = settings.address;
    o.timeout = settings.replyTimeout;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--serial") {
            if (!OptionValue(args, i, a, o.serial)) return false;
        } else if (a == "--midi" || a == "--jack") {
            o.jackOnly = a == "--jack";
            if (!OptionValue(args, i, a, o.midiPort)) return false;
        } else if (a == "--to-file") {
            if (!OptionValue(args, i, a, o.toFile)) return false;
        } else if (a == "--database") {
            if (!OptionValue(args, i, a, o.database)) return false;
        } else if (a == "--id" || a == "--timeout") {
            if (!OptionValue(args, i, a, v)) return false;
            long n = 0;
            if (!WholeNumber(v, 0, a == "--id" ? 127 : 3600, n)) {
                PrintError(a + " needs a number " + (a == "--id" ? "from 0 to 127" : "of seconds") +
                           ", not \"" + v + "\"");
                return false;
            }
            (a == "--id" ? o.id : o.timeout) = int(n);
        } else if (a.size() > 1 && a[0] == '-') {
            PrintError("unknown option \"" + a + "\"");
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        HelpDevice(stderr);
        return false;
    }
    o.op = positional[0];
    o.arg = positional[1];
    const std::vector<std::string> ops{"send",       "get",       "get-dbase", "get-files",
                                       "send-files", "get-setup", "send-setup"};
    if (std::find(ops.begin(), ops.end(), o.op) == ops.end()) {
        PrintError("unknown operation \"" + o.op + "\"");
        return false;
    }
    return true;
}

// The transport: the one the options name, else the settings' choice;
// false (after a message) when neither names one this tool can use.
bool ChooseTransport(const DeviceOptions& o, const LinkSettings& settings,
                     TransportChoice& choice) {
    choice = ChoiceFromSettings(settings);
    if (o.serial.empty() && o.toFile.empty() && o.midiPort.empty()) {
        if (choice.transport != kTransportSerial && choice.transport != kTransportMidi) {
            PrintError(
                "no transport: give --serial PATH, --midi PORT or --to-file OUT (the settings "
                "choose none this tool can use)");
            return false;
        }
        return true;
    }
    choice.looseNames = true;
    if (!o.toFile.empty()) {
        choice.transport = kTransportFile;
        choice.filePath = o.toFile;
    } else if (!o.midiPort.empty()) {
        choice.transport = kTransportMidi;
        if (o.jackOnly) choice.midiApi = MidiApi::Jack;
        choice.midiIn = o.midiPort;
        choice.midiOut = o.midiPort;
    } else {
        choice.transport = kTransportSerial;
        choice.serial.port = o.serial;
    }
    return true;
}

// Hands the operation's message to the link; false (after a message) when
// it could not be made. `expectReply` tells whether an answer follows.
bool StartOperation(SysexLink& link, const DeviceOptions& o, bool& expectReply) {
    const std::string& op = o.op;
    const std::string& arg = o.arg;
    int code = 0;
    expectReply = true;
    if (op == "send") {
        NdrDbase db;
        if (!o.database.empty()) {
            if (!db.LoadDatabase(o.database, 0)) {
                PrintError("cannot read the database \"" + o.database + "\": " + db.LastError());
                return false;
            }
            db.AddNodeOperators();
        } else if (!EnsureDatabase(db, true)) {
            return false;
        }
        NdrFile program(db);
        if (!ReadProgramFile(arg, db, false, program)) {
            PrintError("cannot read \"" + arg + "\"");
            return false;
        }
        ResolveConnections(program, true);
        code = SendProgram(link, nullptr, program);
    } else if (op == "get") {
        code = GetProgram(link, nullptr);
    } else if (op == "get-dbase") {
        code = link.Request(nullptr, kCodeGetDatabase, {}, true);
    } else if (op == "get-files") {
        code = GetUserFiles(link);
    } else if (op == "get-setup") {
        code = GetSetup(link);
    } else {
        expectReply = false;
        code = SendDumpFile(link, op == "send-files" ? kCodeUserFiles : kCodeSetup, arg);
    }
    return code == 0;  // otherwise the reason was printed
}

// Checks the device's answer to the operation and writes what it brought.
int TakeAnswer(const DeviceOptions& o, const CliReceiver& receiver) {
    const std::string& op = o.op;
    const std::string& arg = o.arg;
    std::string payload =
        receiver.message.size() >= kHeadSize + kTailSize
            ? receiver.message.substr(kHeadSize, receiver.message.size() - kHeadSize - kTailSize)
            : std::string();
    const int got = receiver.lastCode;
    auto unexpected = [&] {
        PrintError("unexpected answer, code " + std::to_string(got));
        return kExitFailed;
    };
    if (op == "send") {
        if (got != kCodeAccepted) return unexpected();
        std::fprintf(stderr, "accepted\n");
        return kExitOk;
    }
    if (op == "get") {
        if (got != kCodeProgram && got != kCodeProgramErrorsOnScreen) return unexpected();
        std::size_t zero = payload.find('\0');
        if (zero != std::string::npos) payload.resize(zero);
        return WriteFile(arg, payload) ? kExitOk : kExitFailed;
    }
    if (op == "get-dbase") {
        if (got != kCodeDatabase) return unexpected();
        NdrDbase check;
        if (!check.ReadDatabaseBytes(payload) || check.OperatorCount() == 0) {
            PrintError("the database received cannot be read");
            return kExitFailed;
        }
        return WriteFile(arg, payload) ? kExitOk : kExitFailed;
    }
    const int want = op == "get-files" ? kCodeUserFiles : kCodeSetup;
    if (got != want) return unexpected();
    if (!DumpIsWhole(got, receiver.message)) {
        PrintError(std::string(op == "get-files" ? "the user files" : "the setup") +
                   " received are damaged (their check does not match); nothing was written");
        return kExitFailed;
    }
    return WriteFile(arg, receiver.message) ? kExitOk : kExitFailed;
}

int RunDevice(const std::vector<std::string>& args) {
    const LinkSettings settings = LinkSettings::Read();
    DeviceOptions o;
    if (!ParseDeviceOptions(args, settings, o)) return kExitUsage;
    TransportChoice choice;
    if (!ChooseTransport(o, settings, choice)) return kExitUsage;

    SysexLink link;
    CliReceiver receiver;
    link.SetLinkReceiver(&receiver);
    link.SetAddress(uint8_t(o.id));
    link.SetPieceSize(settings.pieceSize);
    link.SetReplyTimeout(o.timeout);
    bool lineFailed = false;
    link.SetEventHandler([&](const LinkEvent& e) {
        if (e.kind == LinkEvent::kFailed) lineFailed = true;
        if (e.kind == LinkEvent::kDropped) PrintError(e.text);
    });
    MakeEndpoints(link, choice);
    auto* fileOut = dynamic_cast<FileOutput*>(link.Output());

    bool expectReply = true;
    if (!StartOperation(link, o, expectReply)) return kExitFailed;
    // The message goes on its way; a request then waits for its answer.
    RunLinkUntil(link, [&] { return !link.Busy() || lineFailed; });
    if (lineFailed) return kExitFailed;
    if (fileOut) {
        link.CloseAll();
        return fileOut->Failed() ? kExitFailed : kExitOk;
    }
    if (!expectReply) {
        std::fprintf(stderr, "sent\n");
        return kExitOk;
    }
    // The link's reply timeout ends the wait: it counts from the request
    // and from the last byte of a message on its way.
    RunLinkUntil(link, [&] { return receiver.answered || link.TimedOut() || lineFailed; });
    if (lineFailed) return kExitFailed;
    if (!receiver.answered) {
        PrintError(kNoReplyText);
        return kExitFailed;
    }
    if (receiver.deviceError) return kExitFailed;
    return TakeAnswer(o, receiver);
}

const CommandFamily kFamily{"device", "send to and fetch from the Vortan", &RunDevice, &HelpDevice};

}  // namespace

}  // namespace morvelin::cli
