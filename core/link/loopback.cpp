/*
 * Stands in for a real line: sent bytes pile up in memory and go to an optional peer, and Receive
 * plays the answer back through the block handler. Failures and late done reports are switched on
 * through public fields.
 */
#include "core/link/loopback.h"

#include <algorithm>

namespace morvelin {

int LoopbackOutput::Open() {
    if (failOpen) return failOpen;
    return OutputDevice::Open();
}

int LoopbackOutput::SendLong(const uint8_t* data, std::size_t count) {
    // The count so far is the index of this piece. A refused piece is recorded as 0, so the index
    // moves on and a retry passes.
    if (int(pieces.size()) == failPieceIndex) {
        pieces.push_back(0);
        return failPieceCode;
    }
    std::string piece(reinterpret_cast<const char*>(data), count);
    sent += piece;
    pieces.push_back(count);
    if (peer) peer(piece);
    if (deferDone)
        m_Pending.push_back(count);
    else
        ReportDone(count);
    return kCommOk;
}

void LoopbackOutput::CompletePieces() {
    // Only the pieces on their way now; those sent meanwhile wait.
    std::vector<std::size_t> now;
    // Emptied before any handler runs, so a handler may send again without disturbing the loop.
    now.swap(m_Pending);
    for (std::size_t n : now) ReportDone(n);
}

int LoopbackOutput::SendShort(uint32_t packed) {
    // Lowest byte first, all four: 0x00403C90 adds 90 3C 40 00.
    for (int i = 0; i < 4; ++i) sent += char(uint8_t(packed >> (8 * i)));
    return kCommOk;
}

namespace {
// Like a MIDI input: each message (up to its F7) on its own, cut into
// blocks of `blockSize` (0: whole).
template <class F>
void InBlocks(const std::string& bytes, std::size_t blockSize, F deliver) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(char(0xF7), start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::size_t size = blockSize ? blockSize : end - start;
        // Ten bytes with F7 at index 5 and size 4 arrive as 4, 2 and 4.
        for (std::size_t at = start; at < end; at += size)
            deliver(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(size, end - at));
        start = end;
    }
}
}  // namespace

void LoopbackOutput::Receive(const std::string& bytes, std::size_t blockSize) {
    InBlocks(bytes, blockSize, [this](const uint8_t* d, std::size_t n) { DeliverBlock(d, n); });
}

void LoopbackInput::Receive(const std::string& bytes, std::size_t blockSize) {
    InBlocks(bytes, blockSize, [this](const uint8_t* d, std::size_t n) { DeliverBlock(d, n); });
}

}  // namespace morvelin
