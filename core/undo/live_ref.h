// Weak references that undo steps keep to model objects.
//
// An undo step may outlive the objects it names (a program is closed, a
// module is destroyed by a later step). Instead of a raw pointer a step
// keeps a LiveRef: a shared anchor that the object clears when it dies, so
// a step whose object is gone simply finds nothing and does nothing. The
// anchor is made only when a step first refers to the object; objects
// that no step names pay nothing but an empty pointer.
#pragma once

#include <memory>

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
            m_Anchor.reset();
        }
    }

    struct Anchor {
        Trackable* object;
    };
    std::shared_ptr<Anchor> anchor() const {
        if (!m_Anchor) m_Anchor = std::make_shared<Anchor>(Anchor{const_cast<Trackable*>(this)});
        return m_Anchor;
    }

private:
    mutable std::shared_ptr<Anchor> m_Anchor;
};

template <class T>
class LiveRef {
public:
    LiveRef() = default;
    LiveRef(const T* object) {  // NOLINT: implicit on purpose
        if (object) m_Anchor = static_cast<const Trackable*>(object)->anchor();
    }
    // The object, or nullptr when it has been destroyed (or none was given).
    T* get() const {
        return m_Anchor && m_Anchor->object ? static_cast<T*>(m_Anchor->object) : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool refersTo(const void* object) const { return object && get() == object; }
    void reset() { m_Anchor.reset(); }

private:
    std::shared_ptr<Trackable::Anchor> m_Anchor;
};

}  // namespace morvelin
