// "To file": every outgoing message is written into a file chosen when
// the message begins (a piece starting with F0), and the file is closed
// at the piece that ends with F7.
#pragma once

#include <fstream>
#include <string>

#include "core/comms/comm_device.h"

namespace morvelin {

class FileOutput : public OutputDevice {
public:
    ~FileOutput() override;
    int Close() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    bool FileOpen() const { return m_File.is_open(); }

private:
    std::ofstream m_File;
};

// The save dialog of FileOutput; the empty path when cancelled.
std::string ChooseSysexFile();

}  // namespace morvelin
