// A multi-word substring matcher (an Aho-Corasick automaton over bytes): built once from a word
// list, it finds in one pass over a text which of the words occur in it, in time linear in the text
// whatever the number of words. UTF-8 words match exactly the UTF-8 texts that contain them, so a
// byte match is a match of whole characters.
//
// Thread: immutable once built; const members may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WordAutomaton {
public:
    WordAutomaton() = default;
    // Empty words are skipped (they keep their index, and never match).
    explicit WordAutomaton(const std::vector<std::string>& words);

    // The smallest index of a word occurring in `text`, or -1 when none does.
    std::int32_t FirstWordIn(std::string_view text) const;

    // The indices of every word occurring in `text`, ascending, each once.
    std::vector<std::int32_t> WordsIn(std::string_view text) const;

    std::size_t StateCount() const { return m_States.size(); }

private:
    struct Edge {
        std::uint8_t byte;
        std::int32_t target;
    };
    struct State {
        std::int32_t fail = 0;        // longest proper suffix that is a state
        std::int32_t output = -1;     // nearest state on the fail chain (or this) that ends a word
        std::int32_t firstWord = -1;  // smallest word index ending here or on the fail chain
        std::uint32_t edgeBegin = 0;  // this state's edges in m_Edges, sorted by byte
        std::uint32_t edgeEnd = 0;
    };

    std::int32_t Child(std::int32_t state, std::uint8_t byte) const;
    std::int32_t Step(std::int32_t state, std::uint8_t byte) const;

    std::vector<State> m_States;
    std::int32_t m_RootNext[256] = {};  // the root's moves for every byte (0: stay at the root)
    std::vector<Edge> m_Edges;
    std::vector<std::vector<std::int32_t>> m_WordsEndingAt;  // per state, ascending word indices
};
