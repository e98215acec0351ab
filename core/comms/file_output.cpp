/*
 * Writes the pieces of an outgoing message to a file the user picks, keeping the stream open
 * between SendLong calls until the end byte arrives.
 */
#include "core/comms/file_output.h"

#include "core/comms/sysex_codec.h"
#include "core/prefs/remembered.h"
#include "core/settings/settings.h"
#include "core/ui/ui.h"

namespace morvelin {

FileOutput::~FileOutput() { Close(); }

int FileOutput::Close() {
    if (m_File.is_open()) m_File.close();
    m_Open = false;
    return kCommOk;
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
    // A start byte closes a file still open from an unfinished message. If the dialog is cancelled
    // the stream stays closed, so pieces up to the next start byte are not written but are still
    // reported as done.
    if (count > 0 && data[0] == kSysexStart) {
        if (m_File.is_open()) m_File.close();
        std::string path = ChooseSysexFile();
        if (!path.empty()) m_File.open(path, std::ios::binary | std::ios::trunc);
    }
    if (m_File.is_open()) {
        m_File.write(reinterpret_cast<const char*>(data), std::streamsize(count));
        if (count > 0 && data[count - 1] == kSysexEnd) m_File.close();
    }
    ReportDone(count);
    return kCommOk;
}

}  // namespace morvelin
