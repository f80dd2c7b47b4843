/*
 * Keeps one table from event name to a shared, immutable listener list and does the
 * type-independent work behind the header's templates. Adding runs Admit and then Append; a raise
 * takes a Snapshot and walks it without looking the name up again. Append and Remove never edit a
 * stored list: they copy it, change the copy and swap the pointer, so a raise in progress keeps
 * iterating over its own.
 */
#include "foundation/EventsDispatcher.h"

#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace {

// Signature and SignatureName mean something only while List is non-empty: they stay behind after
// the last removal, and Append overwrites them with those of the next first listener.
struct EventEntry {
    std::type_index Signature = std::type_index(typeid(void));
    std::string (*SignatureName)() = nullptr;
    events_detail::SlotListPtr List;  // null or empty: no listeners

    bool Empty() const { return !List || List->empty(); }
};

// Transparent hashing lets find take a string_view without building a std::string; std::equal_to<>
// is the other half of it.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// m_EventDic: created on first use, never replaced or cleared.
std::unordered_map<std::string, EventEntry, NameHash, std::equal_to<>>& EventDic() {
    static auto* table = new std::unordered_map<std::string, EventEntry, NameHash, std::equal_to<>>();
    return *table;
}

EventEntry* Find(std::string_view name) {
    auto& table = EventDic();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

void EventsDispatcher::Admit(std::string_view name, std::type_index signature,
                             SignatureNameFn signatureName) {
    auto& table = EventDic();
    auto it = table.find(name);
    if (it == table.end()) {
        it = table.emplace(std::string(name), EventEntry{}).first;
    }
    const EventEntry& entry = it->second;
    // SignatureName is null until the first Append, but the Empty test keeps the throw from
    // reaching it then.
    if (!entry.Empty() && entry.Signature != signature) {
        throw EventsDispatcherError(
            fmt::format("Try to add not correct event {}. Current type is {}, adding type is {}.", name,
                        entry.SignatureName(), signatureName()));
    }
}

void EventsDispatcher::Append(std::string_view name, std::shared_ptr<const events_detail::SlotBase> slot) {
    EventEntry* entry = Find(name);  // Admit created it
    auto next = entry->List ? std::make_shared<events_detail::SlotList>(*entry->List)
                            : std::make_shared<events_detail::SlotList>();
    if (next->empty()) {
        entry->Signature = slot->Signature;
        entry->SignatureName = slot->SignatureName;
    }
    next->push_back(std::move(slot));
    entry->List = std::move(next);
}

void EventsDispatcher::Remove(std::string_view name, std::type_index signature, SignatureNameFn signatureName,
                              const events_detail::ListenerIdentity& identity) {
    EventEntry* entry = Find(name);
    if (entry == nullptr || entry->Empty()) {
        return;
    }
    if (entry->Signature != signature) {
        throw EventsDispatcherError(
            fmt::format("Try to remove not correct event {}. Current type is {}, removing type is {}.", name,
                        entry->SignatureName(), signatureName()));
    }
    const auto& list = *entry->List;
    // Testing i before the decrement ends the loop at 0 without unsigned wrap. Going backwards,
    // removing A from [A, B, A] leaves [A, B].
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i]->Identity == identity) {
            auto next = std::make_shared<events_detail::SlotList>(list);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            entry->List = std::move(next);
            return;
        }
    }
}

events_detail::SlotListPtr EventsDispatcher::Snapshot(std::string_view name) {
    const EventEntry* entry = Find(name);
    if (entry == nullptr || entry->Empty()) {
        return nullptr;
    }
    // Sharing ownership keeps this list alive after a swap: if A removes B during a raise of [A,
    // B], B is still called.
    return entry->List;
}

void EventsDispatcher::FailNoArgument(std::string_view name) {
    throw EventsDispatcherError(fmt::format("the event call back is null : event name={}", name));
}

void EventsDispatcher::LogListenerFailure(std::string_view name, std::string_view what) {
    engine::Log::Error(fmt::format("the event call back invoke is error : event name={} {}", name, what));
}

std::size_t EventsDispatcher::ListenerCount(std::string_view name) {
    const EventEntry* entry = Find(name);
    return entry == nullptr || !entry->List ? 0 : entry->List->size();
}
