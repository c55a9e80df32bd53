#pragma once
// A list of handlers raised together, in the order they subscribed. A handler removed while
// the event runs is not called any more; one added while it runs waits for the next time.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zuv {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    /// Names one subscription for `Unsubscribe`; never 0.
    using Token = uint64_t;

    Token Subscribe(Handler handler) {
        handlers_.push_back(std::make_shared<Entry>(Entry{++lastToken_, std::move(handler), true}));
        return lastToken_;
    }
    void Unsubscribe(Token token) {
        auto it = std::find_if(handlers_.begin(), handlers_.end(),
                               [token](const auto& e) { return e->token == token; });
        if (it == handlers_.end()) return;
        (*it)->live = false;
        handlers_.erase(it);
    }
    bool HasSubscribers() const { return !handlers_.empty(); }
    size_t subscriberCount() const { return handlers_.size(); }

    void Invoke(Args... args) {
        const auto snapshot = handlers_;
        for (const auto& e : snapshot)
            if (e->live) e->fn(args...);
    }

private:
    struct Entry {
        Token token;
        Handler fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> handlers_;
    Token lastToken_ = 0;
};

}  // namespace zuv
