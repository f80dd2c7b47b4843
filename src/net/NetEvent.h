// An event of the network side: a list of subscribers called in subscription order with a sender.
//
// Thread: Subscribe, Unsubscribe and Raise may be called from any thread at the same time.
// Subscribing replaces the list as a whole (copy on write), so a raise walks a snapshot and never
// runs a subscriber under the event's lock; a subscriber removed during a raise may still see that
// raise. Lifetime: a subscriber stays until it is unsubscribed by its token.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <class Sender>
class NetEvent {
public:
    using Handler = std::function<void(const Sender&)>;

    // Returns the token for Unsubscribe (never 0).
    std::uint64_t Subscribe(Handler handler) {
        std::lock_guard lock(m_Mutex);
        auto next = std::make_shared<List>(m_List ? *m_List : List{});
        next->emplace_back(++m_NextToken, std::move(handler));
        m_List = std::move(next);
        return m_NextToken;
    }

    void Unsubscribe(std::uint64_t token) {
        std::lock_guard lock(m_Mutex);
        if (!m_List)
            return;
        auto next = std::make_shared<List>();
        for (const auto& entry : *m_List) {
            if (entry.first != token)
                next->push_back(entry);
        }
        m_List = std::move(next);
    }

    bool HasSubscribers() const {
        const auto list = SnapshotPtr();
        return list && !list->empty();
    }

    // Calls every subscriber with sender; returns false (and calls nothing) when there is none.
    bool Raise(const Sender& sender) const {
        const auto list = SnapshotPtr();
        if (!list || list->empty())
            return false;
        for (const auto& entry : *list)
            entry.second(sender);
        return true;
    }

private:
    using List = std::vector<std::pair<std::uint64_t, Handler>>;

    std::shared_ptr<const List> SnapshotPtr() const {
        std::lock_guard lock(m_Mutex);
        return m_List;
    }

    mutable std::mutex m_Mutex;
    std::shared_ptr<const List> m_List;
    std::uint64_t m_NextToken = 0;
};
