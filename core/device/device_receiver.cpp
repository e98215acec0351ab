#include "core/device/device_receiver.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/dbase/database_file.h"
#include "core/document/document_rules.h"
#include "core/io/program_folder.h"
#include "core/io/safe_write.h"
#include "core/link/message_receiver.h"
#include "core/link/sysex_codec.h"
#include "core/ui/ui.h"

namespace morvelin {

DeviceHost::~DeviceHost() = default;

bool DeviceHost::ShowDeviceError(const std::string& text) {
    messageBox(text, kDeviceErrorCaption, BoxIcon::Warning, BoxButtons::Ok);
    return false;
}

bool IsProgramCode(int code) { return code == kCodeProgram || code == kCodeProgramErrorsOnScreen; }

std::vector<FileFilter> ProgramFileFilters() {
    return {{"Nodrel Files (*.ndr)", "*.ndr"}, {"All Files (*.*)", "*.*"}};
}

std::string NumberedFileName(const std::string& path, int n) {
    const std::filesystem::path p(path);
    const std::string stem = p.stem().string(), ext = p.extension().string();
    for (;; ++n) {
        std::filesystem::path candidate = p.parent_path() / (stem + "-" + std::to_string(n) + ext);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec) && !ec) return candidate.string();
    }
}

std::vector<FileFilter> DumpFileFilters() {
    return {{"Dump Files (*.bin)", "*.bin"},
            {"Image Files (*.bim)", "*.bim"},
            {"All Files (*.*)", "*.*"}};
}

std::string DefaultFileName(int code) {
    switch (code) {
    case kCodeProgramErrorsOnScreen:
    case kCodeProgram: return "unknown.ndr";
    case kCodeDatabase: return "ndrdbase.sbf";
    case kCodeUserFiles: return "files.bin";
    case kCodeSetup: return "nvram.bin";
    case kCodeCardImage: return "card.bim";
    case kCodeProgramImage: return "prog.bin";
    default: return "dump.bin";
    }
}

namespace {
uint32_t Be32(std::string_view b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}
void PutBe32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += char(uint8_t(v >> s));
}
}  // namespace

std::optional<UserObjectRecord> DecodeUserObject(std::string_view payload) {
    // path, unused byte, command (16), ID, type, size (32 each): 16 bytes.
    constexpr std::size_t kFixed = 16;
    std::size_t codedBytes = payload.size() / 2;
    auto plain = NibbleDecode(payload.substr(0, codedBytes * 2));
    if (!plain) {
        // A tail byte or stray byte after the record ends the coding.
        std::size_t n = 0;
        while (n < payload.size() && uint8_t(payload[n]) <= 0x0F) ++n;
        plain = NibbleDecode(payload.substr(0, n & ~std::size_t(1)));
    }
    if (!plain || plain->size() < kFixed) return std::nullopt;
    UserObjectRecord r;
    r.path = uint8_t((*plain)[0]);
    r.command = uint8_t((*plain)[2]) << 8 | uint8_t((*plain)[3]);
    r.id = Be32(*plain, 4);
    r.type = Be32(*plain, 8);
    r.size = Be32(*plain, 12);
    std::size_t have = plain->size() - kFixed;
    std::size_t keep = std::min<std::size_t>({have, r.size, kUserObjectDataKept});
    r.data.assign(plain->begin() + kFixed, plain->begin() + long(kFixed + keep));
    return r;
}

std::string EncodeUserObject(const UserObjectRecord& r) {
    std::string plain;
    plain += char(uint8_t(r.path));
    plain += char(0);
    plain += char(uint8_t(r.command >> 8));
    plain += char(uint8_t(r.command));
    PutBe32(plain, r.id);
    PutBe32(plain, r.type);
    PutBe32(plain, r.size);
    for (uint8_t b : r.data) plain += char(b);
    return NibbleEncode(plain);
}

UserObjectTexts FormatUserObject(const UserObjectRecord& r) {
    UserObjectTexts t;
    t.path = std::to_string(r.path);
    t.command = std::to_string(r.command);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%x", unsigned(r.id));
    t.id = buf;
    t.type = std::to_string(r.type);
    t.dsize = std::to_string(r.size);
    if (r.data.size() >= 4) {
        uint32_t bits = uint32_t(r.data[0]) << 24 | uint32_t(r.data[1]) << 16 |
                        uint32_t(r.data[2]) << 8 | uint32_t(r.data[3]);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        std::snprintf(buf, sizeof buf, "%.8g", double(f));
        t.data = buf;
    }
    return t;
}

std::string DeviceHost::UploadFolder() const {
    const std::string folder = std::filesystem::path(DatabaseUploadPath(-1)).parent_path().string();
    MakeFolder(folder);
    return folder.empty() ? std::string(".") : folder;
}

std::unique_ptr<MessageReceiver> DeviceReceiver::CreateReceiver(int code, std::string_view) {
    switch (code) {
    case kCodeDatabase: {
        auto r = MessageReceiver::OnDisk(JoinPath(m_Host.UploadFolder(), kUploadFileName));
        // When the upload file cannot be made the upload is collected in
        // memory instead, so it is not lost.
        return r ? std::move(r) : std::make_unique<MessageReceiver>();
    }
    case kCodeAccepted:
    case kCodeAccepted23: return nullptr;
    case kCodeUserObject:
        // Collected whole, so a record cut into several blocks is read in
        // full (ProcessReceived).
        return std::make_unique<MessageReceiver>();
    case kCodeDeviceError:
        // Collected whole too, so a report cut into blocks is shown in full.
        return std::make_unique<MessageReceiver>();
    default: return std::make_unique<MessageReceiver>();
    }
}

void DeviceReceiver::ShowDeviceError(std::string_view block) {
    std::string_view text = block.size() > kHeadSize ? block.substr(kHeadSize) : std::string_view();
    std::size_t end = text.find('\0');
    if (end == std::string_view::npos) {
        end = text.size();
        if (end && uint8_t(text[end - 1]) == kSysexEnd) --end;
    }
    const std::string report(text.substr(0, end));
    if (m_OpenErrorBoxes >= kMaxDeviceErrorBoxes) {
        // Counted where the user sees it, and kept in the monitor; a box
        // opens again for the next report once one of the ten has closed.
        ++m_ErrorsNotShown;
        ui().setStatusText(std::to_string(m_ErrorsNotShown) + kErrorsNotShownText);
        m_Host.Noted(std::string("Not shown (ten reports are open): ") + report);
        return;
    }
    ++m_OpenErrorBoxes;
    if (!m_Host.ShowDeviceError(report)) ErrorBoxClosed();
}

void DeviceReceiver::ErrorBoxClosed() {
    if (m_OpenErrorBoxes > 0) --m_OpenErrorBoxes;
    if (m_OpenErrorBoxes == 0) m_ErrorsNotShown = 0;
}

void DeviceReceiver::ArrivedProgram(ReplyTarget* target, std::unique_ptr<MessageReceiver> receiver,
                                    int code) {
    // Only the answer to a request that still waits for a program may go
    // to its window: anything else (an answer after the wait ended, one
    // to a Send, one already on the line when the request went) would
    // replace a document the user is working on.
    if (target && target->TakesProgram() && target->AnswerStanding() == ReplyStanding::Awaited) {
        if (receiver) receiver->SetPosition(kHeadSize);
        target->OnDeviceReply(code, std::move(receiver));
        return;
    }
    const ReplyStanding standing = target ? target->AnswerStanding() : ReplyStanding::Queued;
    const ProgramArrival how =
        target && target->TakesProgram() &&
                (standing == ReplyStanding::TimedOut || standing == ReplyStanding::Abandoned)
            ? ProgramArrival::Late
            : ProgramArrival::Unasked;
    // The target's wait is over; it gets the code, not the program.
    if (target) target->OnDeviceReply(code, nullptr);
    if (!receiver) return;
    receiver->SetPosition(kHeadSize);
    const std::string text = receiver->Text();
    if (m_Host.OpenArrivedProgram(text, how)) {
        const char* line = how == ProgramArrival::Late ? kProgramLateText : kProgramUnaskedText;
        ui().setStatusText(line);
        m_Host.Noted(line);
        return;
    }
    SaveMessage(*receiver, code);
}

void DeviceReceiver::ProcessReceived(ReplyTarget* target, std::unique_ptr<MessageReceiver> receiver,
                                     int code) {
    if (code == kCodeDatabase) {
        if (receiver) ReceiveDatabase(*receiver);
        return;
    }
    if (code == kCodeDeviceError) {
        if (receiver) ShowDeviceError(receiver->Bytes());
        // The target is told, without the report.
        if (target) target->OnDeviceReply(code, nullptr);
        return;
    }
    if (code == kCodeUserObject) {
        if (receiver) {
            receiver->SetPosition(kHeadSize);
            if (auto rec = DecodeUserObject(receiver->Rest())) m_Host.ShowUserObject(*rec);
        }
        return;
    }
    if (code == kCodeText34 || code == kCodeText36 || code == kCodeText38) {
        if (receiver) {
            receiver->SetPosition(kHeadSize);
            m_Host.ShowText(code, receiver->Text(kMaxDeviceText));
        }
        return;
    }
    if (IsProgramCode(code)) {
        ArrivedProgram(target, std::move(receiver), code);
        return;
    }
    // The device took what was sent: say so where the progress stood.
    if (code == kCodeAccepted) ui().setStatusText(kAcceptedText);
    if (target) {
        if (receiver) receiver->SetPosition(kHeadSize);
        target->OnDeviceReply(code, std::move(receiver));
        return;
    }
    if (receiver) SaveMessage(*receiver, code);
}

void DeviceReceiver::ReceiveDatabase(MessageReceiver& receiver) {
    receiver.SetPosition(kHeadSize);
    std::string body = receiver.Rest();
    if (body.size() >= kTailSize && uint8_t(body.back()) == kSysexEnd)
        body.resize(body.size() - kTailSize);
    NdrDbase fresh;
    bool ok = fresh.ReadDatabaseBytes(body) && fresh.OperatorCount() > 0;
    std::string detail;  // the Upload Complete box's detail line
    if (ok) {
        NdrDbase& db = m_Host.Database();
        NdrDbase::OperatorList old = db.ReplaceOperators(fresh.ReplaceOperators({}));
        // The file in use before this upload is kept beside the new one;
        // an installed copy stores the upload in the user's data folder.
        const std::string inUse = DatabaseFileName(-1).path;
        const std::string path = DatabaseUploadPath(-1);
        const DatabaseBackup backup = KeepDatabaseBackup(inUse, path);
        db.SetPath(path);
        std::string ext = std::filesystem::path(path).extension().string();
        for (char& c : ext) c = char(std::toupper(uint8_t(c)));
        // The stored form goes to a ".SBS" file, any other name gets the
        // received text. Only the extension is compared in capitals: the
        // path itself keeps its letter case (file names are case-sensitive
        // here).
        // A database the stored form cannot number (more than 32766
        // objects) is kept as the text it came as: the loader tells the
        // two forms apart by their first bytes, so nothing fetched is lost.
        const bool storable = ext == ".SBS" && !db.StoredForm().empty();
        if (ext == ".SBS" && !storable) detail = kUploadKeptAsTextDetail;
        const std::string backupDetail = DatabaseBackupDetail(backup);
        if (!backupDetail.empty()) detail += (detail.empty() ? "" : "\n") + backupDetail;
        std::string reason;
        if (!backup.ok) {
            // Without its backup the old file stays: the new database is in
            // use for this run, and the box says so.
        } else if (!MakeFolder(std::filesystem::path(path).parent_path().string(), &reason)) {
            detailBox(path, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
        } else if (storable) {
            db.SaveDatabase(path);
        } else if (!ReplaceFileSafely(path, body, &reason)) {
            // The database is in use for this run; the box says why the
            // file keeps its old content.
            detailBox(path, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
        }
        db.AddNodeOperators();
        m_Host.DatabaseReplaced(std::move(old));
    }
    // The box from the event loop: the line goes on while it is open.
    m_Host.Later([ok, detail] {
        detailBox(ok ? kUploadOkText : kUploadFailedText, kUploadCompleteCaption, detail,
                  BoxIcon::Information, BoxButtons::Ok);
    });
    receiver.CloseFile();
    if (ok && !receiver.Path().empty()) {
        std::error_code ec;
        std::filesystem::remove(receiver.Path(), ec);
    }
}

bool DumpIsWhole(int code, std::string_view message) {
    if (code != kCodeUserFiles && code != kCodeSetup) return true;
    if (message.size() < kHeadSize + kTailSize) return false;
    std::string_view payload = message.substr(kHeadSize, message.size() - kHeadSize - kTailSize);
    return payload.empty() || ReadGuardedBlock(payload).has_value();
}

namespace {
// A program message's Nodrel text: from the head up to the first zero
// byte or the tail.
std::string ProgramPayload(const std::string& message) {
    if (message.size() <= kHeadSize) return std::string();
    std::string text = message.substr(kHeadSize);
    std::size_t end = text.find('\0');
    if (end == std::string::npos) {
        end = text.size();
        if (end && uint8_t(text[end - 1]) == kSysexEnd) --end;
    }
    text.resize(end);
    return text;
}
std::string FileContent(int code, const std::string& message) {
    return IsProgramCode(code) ? ProgramPayload(message) : message;
}
}  // namespace

std::string DeviceReceiver::SaveOne(int code, const std::string& bytes) {
    if (!DumpIsWhole(code, bytes)) {
        const std::string what = code == kCodeUserFiles ? "The user files" : "The setup";
        if (messageBox(what + kDamagedDumpText, kCommunicationsCaption, BoxIcon::Warning,
                       BoxButtons::YesNo) != BoxAnswer::Yes)
            return std::string();
    }
    // A program is offered as the Nodrel file it is; other messages as
    // the dumps they are, to be sent back byte for byte.
    const bool program = IsProgramCode(code);
    auto path = ui().chooseSaveFile("Save As", DefaultFileName(code),
                                    program ? ProgramFileFilters() : DumpFileFilters(),
                                    program ? "ndr" : "bin");
    if (!path) return std::string();
    // Written whole or not at all: a folder, a FIFO or a read-only file is
    // refused with the reason, and a full disk leaves the old file as it was.
    if (std::string reason; !ReplaceFileSafely(*path, FileContent(code, bytes), &reason)) {
        detailBox(*path, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
        return std::string();
    }
    return *path;
}

void DeviceReceiver::SaveMessage(MessageReceiver& receiver, int code) {
    receiver.SetPosition(0);
    std::string bytes = receiver.Bytes();
    {
        // The message waits for the dialog (the one open, or the one about
        // to open), unless so much waits already that holding more would
        // eat the memory.
        if (!m_Waiting.empty() && m_WaitingBytes + bytes.size() > kMaxWaitingDumpBytes) {
            ++m_DumpsDropped;
            ui().setStatusText(std::to_string(m_DumpsDropped) + kDumpsDroppedText);
            m_Host.Noted("Discarded (too much waits to be saved): a message of code " +
                         std::to_string(code) + ", " + std::to_string(bytes.size()) + " bytes");
            return;
        }
        m_WaitingBytes += bytes.size();
        m_Waiting.push_back({code, std::move(bytes)});
    }
    if (m_Saving || m_SaveScheduled) return;
    m_SaveScheduled = true;
    m_Host.Later([this] {
        m_SaveScheduled = false;
        SaveFirstWaiting();
    });
}

void DeviceReceiver::SaveFirstWaiting() {
    if (m_Waiting.empty() || m_Saving) return;
    m_Saving = true;
    m_DumpsDropped = 0;
    WaitingDump first = std::move(m_Waiting.front());
    m_Waiting.erase(m_Waiting.begin());
    m_WaitingBytes -= first.bytes.size();
    const std::string saved = SaveOne(first.code, first.bytes);
    SaveWaiting(saved);
    m_Saving = false;
}

void DeviceReceiver::SaveWaiting(const std::string& beside) {
    std::string folder =
        beside.empty() ? std::string() : std::filesystem::path(beside).parent_path().string();
    while (!m_Waiting.empty()) {
        const BoxAnswer a =
            messageBox(std::to_string(m_Waiting.size()) + kMoreDumpsText, kCommunicationsCaption,
                       BoxIcon::Question, BoxButtons::YesNo);
        // What came while the question was open is answered by it too.
        std::vector<WaitingDump> batch = std::move(m_Waiting);
        m_Waiting.clear();
        m_WaitingBytes = 0;
        if (a != BoxAnswer::Yes) {
            m_DumpsDropped += int(batch.size());
            ui().setStatusText(std::to_string(m_DumpsDropped) + kDumpsDroppedText);
            m_Host.Noted(std::to_string(batch.size()) + kDumpsDroppedText);
            continue;
        }
        std::size_t i = 0;
        if (folder.empty()) {
            // The first was not saved: the dialog chooses the folder.
            const std::string first = SaveOne(batch[0].code, batch[0].bytes);
            if (first.empty()) continue;
            folder = std::filesystem::path(first).parent_path().string();
            i = 1;
        }
        for (; i < batch.size(); ++i) {
            const WaitingDump& d = batch[i];
            std::string path = JoinPath(folder, DefaultFileName(d.code));
            if (std::error_code ec; std::filesystem::exists(path, ec) || ec)
                path = NumberedFileName(path, 2);
            if (std::string reason;
                !ReplaceFileSafely(path, FileContent(d.code, d.bytes), &reason)) {
                detailBox(path, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
                break;
            }
            m_Host.Noted("Saved: " + path);
        }
    }
}

}  // namespace morvelin
