#pragma once
// Multicast events with removable subscriptions.
//
// Raising an event with no listeners does nothing. Listeners may subscribe or
// unsubscribe while the event is being raised: a listener removed during a raise
// is not called afterwards, one added during a raise is first called next time.
// A Subscription removes its listener when it is reset or destroyed, and stays
// safe if the event itself is gone first.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remover) : remover_(std::move(remover)) {}
    Subscription(Subscription&& o) noexcept : remover_(std::move(o.remover_)) { o.remover_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            remover_ = std::move(o.remover_);
            o.remover_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (remover_) {
            auto r = std::move(remover_);
            remover_ = nullptr;
            r();
        }
    }
    bool active() const { return static_cast<bool>(remover_); }

private:
    std::function<void()> remover_;
};

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;  // listeners belong to one event
    Event& operator=(const Event&) = delete;

    // Adds a listener; the returned subscription removes it.
    [[nodiscard]] Subscription subscribe(Listener listener) {
        const std::uint64_t id = ++state_->nextId;
        state_->entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->remove(id);
        });
    }

    bool hasListeners() const {
        for (const auto& e : state_->entries)
            if (e.listener) return true;
        return false;
    }
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& e : state_->entries)
            if (e.listener) ++n;
        return n;
    }
    void clear() { state_->clearAll(); }

    // Calls every listener present when the raise began, in subscription order.
    void invoke(Args... args) const {
        auto keep = state_;  // a listener may destroy the event's owner
        ++keep->depth;
        const std::size_t n = keep->entries.size();
        for (std::size_t i = 0; i < n && i < keep->entries.size(); ++i) {
            // Held by a shared pointer so a listener may remove itself mid-call.
            if (auto listener = keep->entries[i].listener) (*listener)(args...);
        }
        if (--keep->depth == 0) keep->compact();
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Listener> listener;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t nextId = 0;
        int depth = 0;
        void remove(std::uint64_t id) {
            for (auto& e : entries)
                if (e.id == id) e.listener.reset();
            if (depth == 0) compact();
        }
        void clearAll() {
            for (auto& e : entries) e.listener.reset();
            if (depth == 0) compact();
        }
        void compact() {
            std::erase_if(entries, [](const Entry& e) { return !e.listener; });
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
