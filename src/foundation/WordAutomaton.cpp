/*
 * The constructor builds a byte trie of the words, flattens it into one sorted edge array, then
 * links each state to its longest proper suffix that is also a state. Both searches feed the text
 * through Step one byte at a time and read what the build stored per state: FirstWordIn needs the
 * smallest index, WordsIn walks the chain of word endings. State 0 is the root, and word indices
 * are positions in the constructor's list. A default-built automaton has no states at all, so the
 * searches test for that before stepping.
 */
#include "foundation/WordAutomaton.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <unordered_set>

namespace {

// The largest value stands for "none" during the build so that std::min works without a special
// case; it becomes -1 at the end.
constexpr std::int32_t kNoWord = std::numeric_limits<std::int32_t>::max();

}  // namespace

WordAutomaton::WordAutomaton(const std::vector<std::string>& words) {
    // The trie, with unsorted child lists while it grows.
    std::vector<std::vector<Edge>> children(1);
    // Runs parallel to children, one list per state. Equal words end at the same state, so a list
    // can hold several indices, ascending because the words are added in order.
    std::vector<std::vector<std::int32_t>> ending(1);
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (words[w].empty()) {
            continue;
        }
        std::int32_t state = 0;
        for (const char c : words[w]) {
            const auto byte = static_cast<std::uint8_t>(c);
            auto& edges = children[static_cast<std::size_t>(state)];
            auto it =
                std::find_if(edges.begin(), edges.end(), [byte](const Edge& e) { return e.byte == byte; });
            if (it != edges.end()) {
                state = it->target;
                continue;
            }
            const auto next = static_cast<std::int32_t>(children.size());
            // The edge must be added before children grows: emplace_back may reallocate, which
            // leaves the reference edges dangling.
            edges.push_back({byte, next});
            children.emplace_back();
            ending.emplace_back();
            state = next;
        }
        ending[static_cast<std::size_t>(state)].push_back(static_cast<std::int32_t>(w));
    }

    m_States.resize(children.size());
    for (std::size_t s = 0; s < children.size(); ++s) {
        auto& edges = children[s];
        // Child searches by halving and relies on this order.
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
        m_States[s].edgeBegin = static_cast<std::uint32_t>(m_Edges.size());
        m_Edges.insert(m_Edges.end(), edges.begin(), edges.end());
        m_States[s].edgeEnd = static_cast<std::uint32_t>(m_Edges.size());
    }
    m_WordsEndingAt = std::move(ending);
    // Bytes without a root edge keep 0, so Step needs no search at the root and stays there on a
    // miss.
    for (std::uint32_t e = m_States[0].edgeBegin; e < m_States[0].edgeEnd; ++e) {
        m_RootNext[m_Edges[e].byte] = m_Edges[e].target;
    }

    // Fail links breadth first: a state's fail state is shallower, so it is done before it.
    std::vector<std::int32_t> firstWord(m_States.size(), kNoWord);
    // For "he" and "she" the states are h=1, he=2, s=3, sh=4, she=5. State 4 gets fail 1 and state
    // 5 gets fail 2, so reaching "she" also reports "he", and firstWord of state 5 is min(1, 0) =
    // 0.
    std::queue<std::int32_t> pending;
    pending.push(0);
    while (!pending.empty()) {
        const std::int32_t s = pending.front();
        pending.pop();
        State& state = m_States[static_cast<std::size_t>(s)];
        const auto& own = m_WordsEndingAt[static_cast<std::size_t>(s)];
        const State& fail = m_States[static_cast<std::size_t>(state.fail)];
        const std::int32_t inherited = s == 0 ? kNoWord : firstWord[static_cast<std::size_t>(state.fail)];
        // The front of own is its smallest index, and the fail state's value already covers the
        // rest of its chain.
        firstWord[static_cast<std::size_t>(s)] = own.empty() ? inherited : std::min(own.front(), inherited);
        state.output = !own.empty() ? s : (s == 0 ? -1 : fail.output);
        for (std::uint32_t e = state.edgeBegin; e < state.edgeEnd; ++e) {
            const Edge edge = m_Edges[e];
            // Children of the root skip the search and fail to the root. Searching from the root
            // would find the child itself and make its fail link a loop.
            std::int32_t f = s == 0 ? -1 : state.fail;
            std::int32_t target = 0;
            while (f >= 0) {
                const std::int32_t c = Child(f, edge.byte);
                if (c >= 0) {
                    target = c;
                    break;
                }
                // The root's own fail is 0, so the walk has to be ended by hand after the root was
                // tried.
                f = f == 0 ? -1 : m_States[static_cast<std::size_t>(f)].fail;
            }
            m_States[static_cast<std::size_t>(edge.target)].fail = target;
            pending.push(edge.target);
        }
    }
    for (std::size_t s = 0; s < m_States.size(); ++s) {
        m_States[s].firstWord = firstWord[s] == kNoWord ? -1 : firstWord[s];
    }
}

std::int32_t WordAutomaton::Child(std::int32_t state, std::uint8_t byte) const {
    const State& s = m_States[static_cast<std::size_t>(state)];
    const auto begin = m_Edges.begin() + s.edgeBegin;
    const auto end = m_Edges.begin() + s.edgeEnd;
    const auto it =
        std::lower_bound(begin, end, byte, [](const Edge& e, std::uint8_t b) { return e.byte < b; });
    return it != end && it->byte == byte ? it->target : -1;
}

std::int32_t WordAutomaton::Step(std::int32_t state, std::uint8_t byte) const {
    // Each fail link leads to a shallower state, so the loop ends, and over a whole text the
    // fallbacks cannot outnumber the bytes read.
    while (state != 0) {
        const std::int32_t next = Child(state, byte);
        if (next >= 0) {
            return next;
        }
        state = m_States[static_cast<std::size_t>(state)].fail;
    }
    return m_RootNext[byte];
}

std::int32_t WordAutomaton::FirstWordIn(std::string_view text) const {
    if (m_States.empty()) {
        return -1;
    }
    std::int32_t best = -1;
    std::int32_t state = 0;
    for (const char c : text) {
        state = Step(state, static_cast<std::uint8_t>(c));
        const std::int32_t word = m_States[static_cast<std::size_t>(state)].firstWord;
        if (word >= 0 && (best < 0 || word < best)) {
            best = word;
            if (best == 0) {
                break;  // nothing comes before the first word
            }
        }
    }
    return best;
}

std::vector<std::int32_t> WordAutomaton::WordsIn(std::string_view text) const {
    std::vector<std::int32_t> found;
    if (m_States.empty()) {
        return found;
    }
    // Each word-ending state is reported once: once it is marked, so is its whole output chain.
    // (A set of the states met, not a flag per state, so that a short text costs nothing per word.)
    std::unordered_set<std::int32_t> seen;
    std::int32_t state = 0;
    for (const char c : text) {
        state = Step(state, static_cast<std::uint8_t>(c));
        // Stepping from out to its fail state before reading output moves on to the next shorter
        // word; output of out itself would be out again. Stopping at a marked state keeps long
        // runs of repeated text from walking the same chain again.
        for (std::int32_t out = m_States[static_cast<std::size_t>(state)].output;
             out >= 0 && !seen.contains(out);
             out = m_States[static_cast<std::size_t>(m_States[static_cast<std::size_t>(out)].fail)].output) {
            seen.insert(out);
            const auto& words = m_WordsEndingAt[static_cast<std::size_t>(out)];
            found.insert(found.end(), words.begin(), words.end());
        }
    }
    // Words were collected in the order they were met in the text; callers get list order.
    std::sort(found.begin(), found.end());
    return found;
}
