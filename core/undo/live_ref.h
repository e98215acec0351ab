// Weak references that undo steps keep to model objects.
//
// An undo step may outlive the objects it names (a program is closed, a
// module is destroyed by a later step). Instead of a raw pointer a step
// keeps a LiveRef: a shared anchor that the object clears when it dies, so
// a step whose object is gone simply finds nothing and does nothing. The
// anchor is made only when a step first refers to the object; objects
// that no step names pay nothing but an empty pointer.
#pragma once

#include <cstdint>
#include <utility>

namespace morvelin {

class Trackable {
public:
    Trackable() = default;
    // A copy is a new object: it never shares the original's anchor.
    Trackable(const Trackable&) {}
    Trackable& operator=(const Trackable&) { return *this; }
    ~Trackable() { ForgetIdentity(); }

    // Clears the anchor; steps that named this object find nothing from
    // now on. Destructors of derived classes call it first, so no step can
    // reach a half-destroyed object.
    void ForgetIdentity() {
        if (m_Anchor) {
            m_Anchor->object = nullptr;
            Anchor::Release(m_Anchor);
            m_Anchor = nullptr;
        }
    }

    // Shared by the object (while it lives) and every LiveRef to it; one
    // pointer in the object, counted by hand, so that the many objects no
    // step names cost a single word.
    struct Anchor {
        Trackable* object;
        uint32_t refs;
        static void Release(Anchor* a) {
            if (--a->refs == 0) delete a;
        }
    };
    // The anchor with one more reference, for a LiveRef.
    Anchor* TakeAnchor() const {
        if (!m_Anchor) m_Anchor = new Anchor{const_cast<Trackable*>(this), 1};
        ++m_Anchor->refs;
        return m_Anchor;
    }

private:
    mutable Anchor* m_Anchor = nullptr;
};

template <class T>
class LiveRef {
public:
    LiveRef() = default;
    LiveRef(const T* object) {  // NOLINT: implicit on purpose
        if (object) m_Anchor = static_cast<const Trackable*>(object)->TakeAnchor();
    }
    LiveRef(const LiveRef& o) : m_Anchor(o.m_Anchor) {
        if (m_Anchor) ++m_Anchor->refs;
    }
    LiveRef(LiveRef&& o) noexcept : m_Anchor(std::exchange(o.m_Anchor, nullptr)) {}
    LiveRef& operator=(LiveRef o) noexcept {
        std::swap(m_Anchor, o.m_Anchor);
        return *this;
    }
    ~LiveRef() { reset(); }

    // The object, or nullptr when it has been destroyed (or none was given).
    T* get() const {
        return m_Anchor && m_Anchor->object ? static_cast<T*>(m_Anchor->object) : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool refersTo(const void* object) const { return object && get() == object; }
    void reset() {
        if (m_Anchor) Trackable::Anchor::Release(m_Anchor);
        m_Anchor = nullptr;
    }

private:
    Trackable::Anchor* m_Anchor = nullptr;
};

}  // namespace morvelin
