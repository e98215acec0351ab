#include "core/program/object_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace morvelin {

namespace {
// Chunks grow from a few blocks (a small program takes little) to this
// size, which the kernel may back with one large page instead of 512
// small ones: a large program then costs a few page faults, not one per
// 4 KB touched.
constexpr std::size_t kLargeChunk = std::size_t(2) << 20;
}  // namespace

ObjectPool::ObjectPool(std::size_t size, std::size_t perChunk)
    : m_Size(size < sizeof(FreeBlock) ? sizeof(FreeBlock) : size), m_PerChunk(perChunk) {}

ObjectPool::~ObjectPool() { ReleaseAll(); }

void ObjectPool::NewChunk() {
    std::size_t bytes = m_Size * m_PerChunk;
    if (!m_Chunks.empty()) bytes = std::min(kLargeChunk, 2 * m_Chunks.back().bytes);
    bytes = std::max(bytes, m_Size);
    char* chunk = nullptr;
    if (bytes == kLargeChunk) {
        chunk = static_cast<char*>(std::aligned_alloc(kLargeChunk, kLargeChunk));
        if (chunk) madvise(chunk, kLargeChunk, MADV_HUGEPAGE);
    }
    // Blocks of a multiple of 64 bytes start on a cache line.
    if (!chunk) chunk = static_cast<char*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
    if (!chunk) throw std::bad_alloc();
    m_Chunks.push_back(Chunk{chunk, bytes});
    m_Held += bytes;
    m_Next = chunk;
    m_End = chunk + bytes / m_Size * m_Size;
}

void ObjectPool::ReleaseAll() {
    for (const Chunk& c : m_Chunks) std::free(c.start);
    m_Chunks.clear();
    m_Held = 0;
    m_Next = m_End = nullptr;
    m_Free = nullptr;
}

}  // namespace morvelin
