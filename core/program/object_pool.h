// Storage for the model's many small objects of one size (every field,
// every plain module): blocks cut from large chunks, so that the objects
// made one after another (a program as it is read) lie side by side in
// memory, and making or freeing one costs a few instructions instead of a
// heap allocation. Pointers stay valid for the object's whole life, as
// the links between fields and the undo steps need.
//
// The model lives on one thread; the pool takes no lock.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace morvelin {

class ObjectPool {
public:
    // Blocks of `size` bytes, `perChunk` to the first chunk; each further
    // chunk is twice the one before, up to 2 MB.
    ObjectPool(std::size_t size, std::size_t perChunk);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    std::size_t BlockSize() const { return m_Size; }

    // A block: the one freed last, else the next of the current chunk.
    void* Allocate() {
        ++m_Live;
        if (m_Free) {
            FreeBlock* b = m_Free;
            m_Free = b->next;
            return b;
        }
        if (m_Next == m_End) NewChunk();
        void* p = m_Next;
        m_Next += m_Size;
        return p;
    }
    // Gives a block back; once no block is in use every chunk goes back to
    // the heap.
    void Release(void* p) {
        auto* b = static_cast<FreeBlock*>(p);
        b->next = m_Free;
        m_Free = b;
        if (--m_Live == 0) ReleaseAll();
    }

    // Blocks in use, and bytes held in chunks (for tests and benchmarks).
    std::size_t LiveCount() const { return m_Live; }
    std::size_t BytesHeld() const { return m_Held; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    void NewChunk();
    void ReleaseAll();

    std::size_t m_Size;
    std::size_t m_PerChunk;
    struct Chunk {
        char* start;
        std::size_t bytes;
    };
    std::vector<Chunk> m_Chunks;
    std::size_t m_Held = 0;
    char* m_Next = nullptr;
    char* m_End = nullptr;
    FreeBlock* m_Free = nullptr;
    std::size_t m_Live = 0;
};

// The pool for objects of type T (never destroyed: objects that outlive
// the statics still give their blocks back). A class gives its objects
// this storage with PooledNew / PooledDelete in its own operator new and
// delete; a derived class of another size goes to the heap.
template <class T>
ObjectPool& PoolOf() {
    static auto* pool = new ObjectPool((sizeof(T) + alignof(std::max_align_t) - 1) /
                                           alignof(std::max_align_t) * alignof(std::max_align_t),
                                       64);
    return *pool;
}

// Under AddressSanitizer every object comes from the heap, so that a use
// after free or an overrun is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolObjects = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPoolObjects = false;
#else
inline constexpr bool kPoolObjects = true;
#endif
#else
inline constexpr bool kPoolObjects = true;
#endif

template <class T>
void* PooledNew(std::size_t size) {
    if (kPoolObjects && size == sizeof(T)) return PoolOf<T>().Allocate();
    return ::operator new(size);
}

template <class T>
void PooledDelete(void* p, std::size_t size) {
    if (!p) return;
    if (kPoolObjects && size == sizeof(T))
        PoolOf<T>().Release(p);
    else
        ::operator delete(p);
}

}  // namespace morvelin
