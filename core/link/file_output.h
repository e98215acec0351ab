// "To file": every outgoing message is written into a file chosen when
// the message begins (a piece starting with F0). The message is kept in
// memory and written whole when its piece ending with F7 is sent (or the
// output is closed), through core/io: a folder, a FIFO or a read-only
// file is refused with the reason, and never blocks the editor.
#pragma once

#include <string>

#include "core/link/comm_device.h"

namespace morvelin {

class FileOutput : public OutputDevice {
public:
    // `path` empty: each message asks for its file; otherwise every
    // message goes into that file (the last one written is what it holds).
    explicit FileOutput(std::string path = std::string()) : m_FixedPath(std::move(path)) {}
    ~FileOutput() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    std::string GetErrorText(int code) const override;
    // A message is on its way into a chosen file.
    bool FileOpen() const { return !m_Path.empty(); }
    // A message could not be written.
    bool Failed() const { return !m_Error.empty(); }

private:
    // Writes the message so far to its file and forgets both; a box says
    // why when it cannot be written.
    void finish();

    std::string m_FixedPath;
    std::string m_Path;
    std::string m_Data;
    std::string m_Error;
};

// The save dialog of FileOutput; the empty path when cancelled.
std::string ChooseSysexFile();

}  // namespace morvelin
