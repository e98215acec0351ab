#include "core/program/object_pool.h"

namespace morvelin {

ObjectPool::ObjectPool(std::size_t size, std::size_t perChunk)
    : m_Size(size < sizeof(FreeBlock) ? sizeof(FreeBlock) : size), m_PerChunk(perChunk) {}

ObjectPool::~ObjectPool() { ReleaseAll(); }

void ObjectPool::NewChunk() {
    char* chunk = static_cast<char*>(::operator new(m_Size* m_PerChunk));
    m_Chunks.push_back(chunk);
    m_Next = chunk;
    m_End = chunk + m_Size * m_PerChunk;
}

void ObjectPool::ReleaseAll() {
    for (char* c : m_Chunks) ::operator delete(c);
    m_Chunks.clear();
    m_Next = m_End = nullptr;
    m_Free = nullptr;
}

}  // namespace morvelin
