// What the editor does with every complete message from the device: the
// receiver role of the main frame (choosing how a message is collected
// from its first block, then acting on the whole message), the
// user-object record, and the default file names of saved messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/link/sysex_link.h"
#include "core/ui/ui.h"

namespace morvelin {

inline constexpr const char* kDeviceErrorCaption = "Vortan Error";
inline constexpr const char* kAcceptedText = "Accepted by the Vortan";
inline constexpr const char* kUploadCompleteCaption = "Upload Complete";
inline constexpr const char* kUploadOkText = "OK";
inline constexpr const char* kUploadFailedText = "NOT successful";
inline constexpr const char* kUploadKeptAsTextDetail =
    "The database is too large for the stored form; it was written as description text, "
    "which is read the same way.";
inline constexpr const char* kUploadFileName = "ndrdbase.tmp";
inline constexpr const char* kRenamingErrorCaption = "Renaming Error";
inline constexpr const char* kOutOfMemoryText = "Out of memory";
inline constexpr int kMaxDeviceErrorBoxes = 10;
inline constexpr std::size_t kMaxDeviceText = 32767;
inline constexpr std::size_t kUserObjectDataKept = 40;
inline constexpr const char* kProgramLateText =
    "A program came from the Vortan after the wait for it had ended: it is in a window of its "
    "own";
inline constexpr const char* kProgramUnaskedText =
    "A program came from the Vortan unasked: it is in a window of its own";
inline constexpr const char* kProgramKeptApartText =
    "The program from the Vortan is in a window of its own";
inline constexpr const char* kErrorsNotShownText = " more reports of the Vortan not shown";
inline constexpr const char* kMoreDumpsText =
    " more messages came from the Vortan while the first was being saved.\n"
    "Save all of them (Yes), or discard the rest (No)?";
inline constexpr const char* kDumpsDroppedText = " messages from the Vortan discarded";
// What is held of dumps that wait for the first one's save dialog.
inline constexpr std::size_t kMaxWaitingDumpBytes = 64u * 1024 * 1024;
inline constexpr const char* kDamagedDumpText =
    " received from the Vortan are damaged: their check does not match, so part of them "
    "was lost or changed on the way.\nSave them anyway?";

// Whether the payload of a user files (15) or setup (17) message is whole:
// its guarded block reads back (an empty payload is whole too). Other
// codes carry no check and are taken as they are.
bool DumpIsWhole(int code, std::string_view message);

// The filters of dump files (saving received messages, sending files).
std::vector<FileFilter> DumpFileFilters();
// The filters a program from the device is saved under.
std::vector<FileFilter> ProgramFileFilters();
// A program code (8, 10).
bool IsProgramCode(int code);
// The name beside `path` for the n-th (2, 3, ...) of several messages
// saved together, free in its folder: "files.bin" -> "files-2.bin".
std::string NumberedFileName(const std::string& path, int n);
// The name offered when a message of `code` is saved or sent.
std::string DefaultFileName(int code);

// A user-object change (payload of code 2, nibble-coded).
struct UserObjectRecord {
    int path = 0;
    int command = 0;
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t size = 0;
    std::vector<uint8_t> data;  // at most the first 40 bytes
};
// The record from the payload (after the head); nothing when it is too
// short or badly coded.
std::optional<UserObjectRecord> DecodeUserObject(std::string_view payload);
// The payload of a record (the simulated device sends it).
std::string EncodeUserObject(const UserObjectRecord& record);

// The six texts shown in the user-object window.
struct UserObjectTexts {
    std::string path, command, id, type, dsize, data;
};
UserObjectTexts FormatUserObject(const UserObjectRecord& record);

// How a program that no window waits for came: after the wait for it had
// ended, or with nobody asking.
enum class ProgramArrival { Late, Unasked };

// What the frame offers the receiver role.
class DeviceHost {
public:
    virtual ~DeviceHost();
    // The module database of the running program.
    virtual NdrDbase& Database() = 0;
    // The database's operators were replaced by an upload; `old` are the
    // previous descriptions, which open programs may still refer to (the
    // host decides when they may go).
    virtual void DatabaseReplaced(NdrDbase::OperatorList old) = 0;
    // A "MIDI Data" window with the text of a message of `code`.
    virtual void ShowText(int code, const std::string& text) = 0;
    // A "Vortan Error" box with the device's report. True when the box
    // stays open after the call (the host calls DeviceReceiver's
    // ErrorBoxClosed when it closes); the default shows a modal box,
    // closed by the time it returns.
    virtual bool ShowDeviceError(const std::string& text);
    // A program nobody waits for, in a new window of its own (modified,
    // bound to no file); false when it cannot be opened there, and the
    // frame then offers to save it.
    virtual bool OpenArrivedProgram(const std::string& text, ProgramArrival how) {
        (void)text;
        (void)how;
        return false;
    }
    // A line for the monitor (reports not shown, messages discarded).
    virtual void Noted(const std::string& line) { (void)line; }
    // Runs `step` once the message being handed over is done with: from
    // the event loop, so that a dialog it shows does not hold up the
    // messages behind it on the line. The default runs it at once.
    virtual void Later(std::function<void()> step) { step(); }
    // The record for the user-object window (shown only when visible).
    virtual void ShowUserObject(const UserObjectRecord& record) = 0;
    // The folder of "ndrdbase.tmp": by default the folder the uploaded
    // database goes to (made when missing).
    virtual std::string UploadFolder() const;
};

class DeviceReceiver : public LinkReceiver {
public:
    explicit DeviceReceiver(DeviceHost& host) : m_Host(host) {}

    std::unique_ptr<MessageReceiver> CreateReceiver(int code, std::string_view block) override;
    void ProcessReceived(ReplyTarget* target, std::unique_ptr<MessageReceiver> receiver,
                         int code) override;

    // "Vortan Error" boxes open now, and reports not shown because ten
    // were open.
    int OpenErrorBoxes() const { return m_OpenErrorBoxes; }
    int ErrorsNotShown() const { return m_ErrorsNotShown; }
    // A box the host kept open has closed.
    void ErrorBoxClosed();
    // A message no window takes, into a file the user chooses: a program
    // as its Nodrel text (a .ndr file), any other message whole, head and
    // tail included. While the dialog is open further messages wait; when
    // it closes, one question asks whether to save them all beside it or
    // to discard them.
    void SaveMessage(MessageReceiver& receiver, int code);

private:
    struct WaitingDump {
        int code = 0;
        std::string bytes;
    };
    void ShowDeviceError(std::string_view block);
    void ReceiveDatabase(MessageReceiver& receiver);
    void ArrivedProgram(ReplyTarget* target, std::unique_ptr<MessageReceiver> receiver, int code);
    // The dialog for one message; the path written, or empty.
    std::string SaveOne(int code, const std::string& bytes);
    void SaveWaiting(const std::string& beside);
    void SaveFirstWaiting();

    DeviceHost& m_Host;
    int m_OpenErrorBoxes = 0;
    int m_ErrorsNotShown = 0;
    bool m_Saving = false;
    bool m_SaveScheduled = false;
    std::vector<WaitingDump> m_Waiting;
    std::size_t m_WaitingBytes = 0;
    int m_DumpsDropped = 0;
};

}  // namespace morvelin
