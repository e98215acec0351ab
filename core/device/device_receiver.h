// What the editor does with every complete message from the device: the
// receiver role of the main frame (choosing how a message is collected
// from its first block, then acting on the whole message), the
// user-object record, and the default file names of saved messages.
#pragma once

#include <cstdint>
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
inline constexpr const char* kDamagedDumpText =
    " received from the Vortan are damaged: their check does not match, so part of them "
    "was lost or changed on the way.\nSave them anyway?";

// Whether the payload of a user files (15) or setup (17) message is whole:
// its guarded block reads back (an empty payload is whole too). Other
// codes carry no check and are taken as they are.
bool DumpIsWhole(int code, std::string_view message);

// The filters of dump files (saving received messages, sending files).
std::vector<FileFilter> DumpFileFilters();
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
    // A new "MIDI Data" window with the text.
    virtual void ShowText(const std::string& text) = 0;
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

    // "Vortan Error" boxes open now.
    int OpenErrorBoxes() const { return m_OpenErrorBoxes; }
    // A message no window takes: the whole of it, head and tail included,
    // into a file the user chooses (nothing when the choice is cancelled).
    void SaveMessage(MessageReceiver& receiver, int code);

private:
    void ShowDeviceError(std::string_view block);
    void ReceiveDatabase(MessageReceiver& receiver);

    DeviceHost& m_Host;
    int m_OpenErrorBoxes = 0;
};

}  // namespace morvelin
