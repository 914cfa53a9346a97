// Event: listeners without arguments (a button's click, press and exit).
// Invoke calls the listeners registered when it starts, in order, so a
// listener may add or remove listeners safely.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

class Event {
public:
    using Listener = std::function<void()>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener) {
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke() const {
        const std::vector<Entry> snapshot = listeners_;
        for (const Entry& e : snapshot) {
            if (e.listener) e.listener();
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    ListenerId lastId_ = 0;
};

} // namespace Platform
