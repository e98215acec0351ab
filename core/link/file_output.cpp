/*
 * Gathers the pieces of one message in m_Data and replaces the target file in one go when the
 * message ends. m_Path doubles as the state: while it is non-empty a message is being collected,
 * and finish() returns to idle by clearing path and data together.
 */
#include "core/link/file_output.h"

#include "core/document/document_rules.h"
#include "core/io/safe_write.h"
#include "core/link/sysex_codec.h"
#include "core/prefs/remembered.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

FileOutput::~FileOutput() {
    // Nothing is shown while the output goes away; what was sent is kept.
    if (!m_Path.empty()) (void)ReplaceFileSafely(m_Path, m_Data);
}

int FileOutput::Close() {
    finish();
    m_Open = false;
    return kCommOk;
}

void FileOutput::finish() {
    if (m_Path.empty()) return;
    std::string reason;
    if (!ReplaceFileSafely(m_Path, m_Data, &reason)) {
        m_Error = m_Path + ": " + reason;
        detailBox(m_Path, kCannotWriteCaption, reason, BoxIcon::Warning, BoxButtons::Ok);
    }
    m_Path.clear();
    m_Data.clear();
}

std::string FileOutput::GetErrorText(int code) const {
    return m_Error.empty() ? MidiErrorText(code) : m_Error;
}

std::string ChooseSysexFile() {
    // The remembering chooser of "BinaryOpen": it starts in the folder of
    // the last file written.
    const auto chosen = ChooseRememberedSaveFile(
        kBinaryOpenFolderKey, "Save As", "sysex.bin",
        {{"Binary Files (*.bin)", "*.bin"}, {"All Files (*.*)", "*.*"}}, "bin");
    return chosen.value_or(std::string());
}

int FileOutput::SendLong(const uint8_t* data, std::size_t count) {
    if (count > 0 && data[0] == kSysexStart) {
        // A new F0 first writes out a message that never got its F7, so its bytes do not run into
        // the next one.
        finish();
        m_Path = m_FixedPath.empty() ? ChooseSysexFile() : m_FixedPath;
    }
    // After a cancelled dialog m_Path is empty: the pieces are dropped, yet still reported done,
    // so the sender runs on.
    if (!m_Path.empty()) {
        m_Data.append(reinterpret_cast<const char*>(data), count);
        if (count > 0 && data[count - 1] == kSysexEnd) finish();
    }
    ReportDone(count);
    return kCommOk;
}

}  // namespace morvelin
