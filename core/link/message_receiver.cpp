/*
 * Stores the blocks of a message in a string or a disk file behind one interface. Append adds at
 * the end, while Bytes, Rest and Text build a fresh copy on each call and leave the read position
 * alone.
 */
#include "core/link/message_receiver.h"

#include <algorithm>
#include <iterator>

#include "core/link/sysex_codec.h"

namespace morvelin {

MessageReceiver::MessageReceiver() = default;
MessageReceiver::~MessageReceiver() = default;

std::unique_ptr<MessageReceiver> MessageReceiver::OnDisk(const std::string& path) {
    auto r = std::make_unique<MessageReceiver>();
    r->m_Path = path;
    r->m_File = std::make_unique<std::fstream>(
        path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    if (!*r->m_File) return nullptr;
    return r;
}

bool MessageReceiver::Append(std::string_view block) {
    // A failed write is final: later blocks are refused, so the file gets no gap in its middle.
    if (m_Failed) return false;
    if (m_File) {
        m_File->seekp(0, std::ios::end);
        m_File->write(block.data(), std::streamsize(block.size()));
        if (!*m_File) {
            m_Failed = true;
            return false;
        }
    } else {
        m_Memory.append(block);
    }
    m_Size += block.size();
    return true;
}

std::string MessageReceiver::Bytes() const {
    // The path outlives CloseFile, so a closed file is still read from disk.
    if (!m_File && m_Path.empty()) return m_Memory;
    // Buffered bytes must reach the file before the second stream reads it.
    if (m_File) m_File->flush();
    std::ifstream in(m_Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string MessageReceiver::Rest() const {
    std::string all = Bytes();
    return m_Position < all.size() ? all.substr(m_Position) : std::string();
}

std::string MessageReceiver::Text(std::size_t limit) const {
    std::string rest = Rest();
    std::size_t end = rest.find('\0');
    if (end == std::string::npos) {
        end = rest.size();
        // The tail is cut only when no zero byte ends the text: 41 42 F7 gives "AB".
        if (end > 0 && uint8_t(rest[end - 1]) == kSysexEnd) --end;
    }
    return rest.substr(0, std::min(end, limit));
}

void MessageReceiver::CloseFile() {
    if (m_File) {
        m_File->close();
        m_File.reset();
    }
}

}  // namespace morvelin
