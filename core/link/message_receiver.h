// Collects every block of one incoming message, head and tail included:
// in memory, or (for a database upload, which may be large) in a disk
// file.
#pragma once

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace morvelin {

class MessageReceiver {
public:
    // In memory.
    MessageReceiver();
    ~MessageReceiver();
    // In the file `path`, created anew; nothing when it cannot be created.
    static std::unique_ptr<MessageReceiver> OnDisk(const std::string& path);

    bool Append(std::string_view block);
    // Every byte received.
    std::string Bytes() const;
    std::size_t Size() const { return m_Size; }
    // The read position (5: just after the head).
    std::size_t Position() const { return m_Position; }
    void SetPosition(std::size_t p) { m_Position = p; }
    // The bytes from the read position on.
    std::string Rest() const;
    // The text from the read position up to the first zero byte or the
    // tail, at most `limit` characters.
    std::string Text(std::size_t limit = std::string::npos) const;
    // The disk file, empty in memory.
    const std::string& Path() const { return m_Path; }
    // Closes the disk file (it stays on disk).
    void CloseFile();

private:
    std::string m_Memory;
    std::string m_Path;
    std::unique_ptr<std::fstream> m_File;
    std::size_t m_Size = 0;
    std::size_t m_Position = 0;
    bool m_Failed = false;
};

}  // namespace morvelin
