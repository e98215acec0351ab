/*
 * Plays the device's side of the link: bytes go in, whole messages are cut out of them, and each
 * is dealt with by its code. Feed gathers bytes up to the end of a message and passes it to
 * Handle, which reads the held state, or checks and replaces it, and answers through Reply.
 * Program, user files and setup live in memory, with copies written by Store when a state folder
 * is set. Load the database before programs arrive, since they are checked against it.
 */
#include "core/simulator/simulated_vortan.h"

#include <filesystem>

#include "core/device/device_receiver.h"
#include "core/io/program_folder.h"
#include "core/io/regular_file.h"
#include "core/io/safe_write.h"
#include "core/link/sysex_codec.h"
#include "core/link/sysex_link.h"
#include "core/nodrel/head_upgrade.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {

// The simulated device's files are read as every outside file is: only a
// regular one, never blocking.
std::string ReadFile(const std::string& path, bool& ok) {
    FileRead file = ReadRegularFile(path, kMaxDumpFileBytes);
    ok = file.ok;
    return std::move(file.data);
}

// Keeps the first box a read shows instead of showing it.
class CaptureUi : public ConsoleUi {
public:
    CaptureUi() : m_Previous(setUi(this)) {}
    ~CaptureUi() override { setUi(m_Previous); }
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon,
                         BoxButtons buttons) override {
        // The kept text holds at least ": ", so an empty first means that no box has been shown
        // yet, and later boxes do not replace the earliest reason.
        if (first.empty())
            first = (caption.empty() ? std::string(kAppTitle) : caption) + ": " + text;
        return firstAnswer(buttons);
    }
    BoxAnswer captionBox(const std::string&, const std::string&, bool yesNo,
                         bool& dontShowAgain) override {
        dontShowAgain = false;
        return yesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    }
    std::string first;

private:
    Ui* m_Previous;
};

}  // namespace

SimulatedVortan::SimulatedVortan() = default;
SimulatedVortan::~SimulatedVortan() = default;

bool SimulatedVortan::LoadDatabase(const std::string& path) {
    bool ok = false;
    std::string bytes = ReadFile(path, ok);
    if (!ok) return false;
    NdrDbase fresh;
    // Reading goes into a separate object, so a file that fails leaves both m_Db and m_DbBytes as
    // they were. The count is tested before AddNodeOperators, so a file without operators of its
    // own is refused.
    if (!fresh.ReadDatabaseBytes(bytes) || fresh.OperatorCount() == 0) return false;
    fresh.AddNodeOperators();
    m_Db.ReplaceOperators(fresh.ReplaceOperators({}));
    m_DbBytes = std::move(bytes);
    return true;
}

void SimulatedVortan::SetStateFolder(const std::string& folder) {
    m_Folder = folder;
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = false;
    std::string text = ReadFile(JoinPath(folder, kSimProgramFile), ok);
    // A file that cannot be read leaves the value in memory alone; the program text is taken
    // without being parsed again.
    if (ok) m_Program = text;
    text = ReadFile(JoinPath(folder, kSimUserFilesFile), ok);
    if (ok) m_Files = text;
    text = ReadFile(JoinPath(folder, kSimSetupFile), ok);
    if (ok) m_Setup = text;
}

void SimulatedVortan::Store(const char* name, const std::string& bytes) {
    if (m_Folder.empty()) return;
    // Kept whole across a kill of the simulator; a file that cannot be
    // written keeps its old content (the device has no one to tell).
    (void)ReplaceFileSafely(JoinPath(m_Folder, name), bytes);
}

void SimulatedVortan::SetUserFiles(std::string bytes) {
    m_Files = std::move(bytes);
    Store(kSimUserFilesFile, m_Files);
}

void SimulatedVortan::SetSetup(std::string bytes) {
    m_Setup = std::move(bytes);
    Store(kSimSetupFile, m_Setup);
}

void SimulatedVortan::Feed(const uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t b = data[i];
        // The start byte is tested first, so it drops an unfinished message and begins anew: F0 01
        // F0 02 F7 yields only F0 02 F7.
        if (b == kSysexStart) {
            m_Incoming.assign(1, char(b));
            m_InMessage = true;
        } else if (!m_InMessage) {
            continue;
        } else if (b == kSysexEnd) {
            m_Incoming += char(b);
            m_InMessage = false;
            std::string message;
            // Emptying m_Incoming before the call lets a callback feed new bytes without
            // disturbing the message being handled.
            message.swap(m_Incoming);
            Handle(message);
        } else if (b >= 0xF8) {
            continue;
        } else {
            m_Incoming += char(b);
        }
    }
}

void SimulatedVortan::Log(const std::string& line) {
    if (log) log(line);
}

void SimulatedVortan::Reply(int code, std::string_view payload) {
    // Calling an empty std::function throws, so with no receiver set the reply is dropped.
    if (send) send(BuildMessage(m_Address, code, payload));
}

void SimulatedVortan::SendText(int code, std::string_view text) {
    Log("sending text, code " + std::to_string(code));
    Reply(code, text);
}

void SimulatedVortan::SendError(std::string_view text) {
    Log("sending error report");
    Reply(kCodeDeviceError, text);
}

void SimulatedVortan::SendUserObject(const UserObjectRecord& record) {
    Log("sending user-object record");
    Reply(kCodeUserObject, EncodeUserObject(record));
}

void SimulatedVortan::Handle(const std::string& message) {
    if (message.size() < kHeadSize + kTailSize || ReceivedCode(message) == kForeignMessageCode) {
        Log("ignored a message that is not for a Vortan");
        return;
    }
    const int code = uint8_t(message[4]);
    // The test stands before the switch, so a program or image sent meanwhile is not stored
    // either.
    if (!m_Answering) {
        Log("not answering: message code " + std::to_string(code) + " left alone");
        return;
    }
    // The length test above keeps this unsigned subtraction from wrapping; a message of just head
    // and tail gives an empty payload.
    std::string payload = message.substr(kHeadSize, message.size() - kHeadSize - kTailSize);
    switch (code) {
    case kCodeGetProgram:
        Log("get program");
        if (m_Program.empty())
            Reply(kCodeDeviceError, kSimNoProgramText);
        else
            Reply(kCodeProgram, m_Program);
        break;
    case kCodeProgramErrorsOnScreen:
    case kCodeProgram: {
        Log("program received, " + std::to_string(payload.size()) + " bytes");
        // The text ends at the first NUL: "ab", NUL, "c" becomes "ab". The size logged above is
        // taken before the cut.
        std::size_t zero = payload.find('\0');
        if (zero != std::string::npos) payload.resize(zero);
        NdrFile program(m_Db);
        int modules = 0;
        std::string problem;
        {
            // The inner block ends the capture before the reply goes out, so the callbacks run
            // with the previous Ui back in place; the reason has to be copied out first.
            CaptureUi capture;
            modules = ReadProgramText(payload, &m_Db, false, program);
            if (modules > 0) ResolveConnections(program, true);
            problem = capture.first;
        }
        // A box shown while reading or resolving refuses the program even when modules were found.
        // m_Program changes only on success, so a refusal keeps the earlier one.
        if (modules > 0 && problem.empty()) {
            m_Program = payload;
            Store(kSimProgramFile, m_Program);
            Reply(kCodeAccepted, {});
        } else {
            if (problem.empty()) problem = "The program holds no module";
            Log("program refused: " + problem);
            Reply(kCodeDeviceError, problem);
        }
        break;
    }
    case kCodeGetDatabase:
        Log("get database");
        Reply(kCodeDatabase, m_DbBytes);
        break;
    case kCodeGetUserFiles:
        Log("get user files");
        Reply(kCodeUserFiles, GuardedBlock(m_Files));
        break;
    case kCodeGetSetup:
        Log("get setup");
        Reply(kCodeSetup, GuardedBlock(m_Setup));
        break;
    case kCodeUserFiles:
    case kCodeSetup: {
        // An empty payload counts as an empty image and clears the stored one; anything else must
        // pass ReadGuardedBlock.
        auto data =
            payload.empty() ? std::optional<std::string>(std::string()) : ReadGuardedBlock(payload);
        if (!data) {
            Log("damaged image refused");
            Reply(kCodeDeviceError, "The image is damaged");
            break;
        }
        Log(code == kCodeUserFiles ? "user files stored" : "setup stored");
        if (code == kCodeUserFiles)
            SetUserFiles(*data);
        else
            SetSetup(*data);
        break;
    }
    default: Log("message code " + std::to_string(code) + " ignored"); break;
    }
}

}  // namespace morvelin
