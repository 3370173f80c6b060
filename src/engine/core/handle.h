#pragma once
// Weak references between scene objects, components and data assets.
//
// Everything that can be referenced derives from Lifetime, which owns a shared
// liveness flag. A Handle keeps the flag alive, never the target: testing a
// handle answers whether the target still exists. Destruction is deferred to the
// end of the frame, so a handle to an object that was asked to be destroyed still
// reaches it until then.

#include <memory>
#include <type_traits>

namespace engine {

struct LifeFlag {
    bool alive = true;
};

class Lifetime {
public:
    Lifetime() : flag_(std::make_shared<LifeFlag>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { flag_->alive = false; }

    bool isAlive() const { return flag_->alive; }
    const std::shared_ptr<LifeFlag>& lifeFlag() const { return flag_; }

protected:
    void markDead() { flag_->alive = false; }

private:
    std::shared_ptr<LifeFlag> flag_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // T may be an interface that does not derive from Lifetime; the target's
    // liveness flag is then found through the object that implements it.
    Handle(T* target) : ptr_(target) {
        if (!target) return;
        if constexpr (std::is_base_of_v<Lifetime, T>) {
            flag_ = static_cast<const Lifetime*>(target)->lifeFlag();
        } else {
            auto* life = dynamic_cast<const Lifetime*>(target);
            if (life) flag_ = life->lifeFlag();
            else ptr_ = nullptr;
        }
    }
    Handle(T* target, std::shared_ptr<LifeFlag> flag) : ptr_(target), flag_(std::move(flag)) {}

    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : ptr_(other.raw()), flag_(other.flag()) {}

    // The target while it is alive, else nullptr.
    T* get() const { return flag_ && flag_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    // True for an empty handle or one whose target is gone.
    bool missing() const { return get() == nullptr; }
    void reset() {
        ptr_ = nullptr;
        flag_.reset();
    }

    // The stored pointer even if the target is gone: only for identity tests.
    T* raw() const { return ptr_; }
    const std::shared_ptr<LifeFlag>& flag() const { return flag_; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeFlag> flag_;
};

// Dynamic cast between handles; empty when the target is not a U.
template <class U, class T>
Handle<U> handleCast(const Handle<T>& h) {
    if (!h) return {};
    U* u = dynamic_cast<U*>(h.get());
    return u ? Handle<U>(u, h.flag()) : Handle<U>();
}

}  // namespace engine
