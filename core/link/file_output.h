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
    ~FileOutput() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    // A message is on its way into a chosen file.
    bool FileOpen() const { return !m_Path.empty(); }

private:
    // Writes the message so far to its file and forgets both; a box says
    // why when it cannot be written.
    void finish();

    std::string m_Path;
    std::string m_Data;
};

// The save dialog of FileOutput; the empty path when cancelled.
std::string ChooseSysexFile();

}  // namespace morvelin
