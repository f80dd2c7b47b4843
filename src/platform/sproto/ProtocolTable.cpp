/*
 * Looks up messages by tag with a binary search over sorted indexes, and by name with a walk over
 * the entries. Register keeps both vectors in step and refuses duplicates, so a lookup has at most
 * one match. Returned pointers lead into the entry vector, which a later Register may reallocate,
 * so registration must be over before one is kept.
 */
#include "platform/sproto/ProtocolTable.h"

#include <algorithm>
#include <string>

namespace platform::sproto {

const ProtocolEntry* ProtocolTable::Find(std::int64_t tag) const {
    auto it = std::lower_bound(m_ByTag.begin(), m_ByTag.end(), tag,
                               [this](std::size_t i, std::int64_t t) { return m_Entries[i].tag < t; });
    // lower_bound stops at the first tag not below the wanted one: among 1, 3, 7 a search for 4
    // lands on 7.
    if (it == m_ByTag.end() || m_Entries[*it].tag != tag) {
        return nullptr;
    }
    return &m_Entries[*it];
}

const ProtocolEntry* ProtocolTable::FindByName(std::string_view name) const {
    for (const ProtocolEntry& entry : m_Entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::size_t ProtocolTable::RequestBodyCount() const {
    return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                                  [](const ProtocolEntry& e) { return e.HasRequest(); }));
}

std::size_t ProtocolTable::ResponseBodyCount() const {
    return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                                  [](const ProtocolEntry& e) { return e.HasResponse(); }));
}

void ProtocolTable::Register(const ProtocolEntry& entry) {
    if (Find(entry.tag) != nullptr || FindByName(entry.name) != nullptr) {
        throw RpcError("message " + std::string(entry.name) + " (tag " + std::to_string(entry.tag) +
                       ") registered twice");
    }
    m_Entries.push_back(entry);
    m_ByTag.push_back(m_Entries.size() - 1);
    // Only the indexes are sorted: registering tags 7 and 3 gives {1, 0}.
    std::sort(m_ByTag.begin(), m_ByTag.end(),
              [this](std::size_t a, std::size_t b) { return m_Entries[a].tag < m_Entries[b].tag; });
}

}  // namespace platform::sproto
