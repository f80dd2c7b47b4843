// The sensitive-word filter over mixed Chinese and ASCII text: the time should follow the text's
// length (the same list, two text sizes) and not the list's size (the same text, two list sizes).
//
//   foundation_bench --benchmark_filter=WordCheck
//
// Arguments: words in the list, then bytes of text.
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"

#include "foundation/WordCheck.h"

namespace {

// A character of the common CJK block as UTF-8 (three bytes).
std::string Hanzi(std::mt19937& random) {
    const char32_t c = 0x4E00 + random() % 0x51A6;
    std::string s;
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

std::string Word(std::mt19937& random) {
    std::string word;
    if (random() % 3 == 0) {
        for (int i = 0, n = 3 + static_cast<int>(random() % 5); i < n; ++i) {
            word += static_cast<char>('a' + random() % 26);
        }
    } else {
        for (int i = 0, n = 2 + static_cast<int>(random() % 3); i < n; ++i) {
            word += Hanzi(random);
        }
    }
    return word;
}

std::string WordFile(int words) {
    std::mt19937 random(7);
    std::string file;
    for (int i = 0; i < words; ++i) {
        if (i > 0) {
            file += ',';
        }
        file += Word(random);
    }
    return file;
}

// Chat-like text: Chinese characters, ASCII capitals, digits and blanks, with a forbidden word every
// 10 KB (the list's ASCII words are lower case, so the planted ones are the only hits, whatever the
// list's size).
std::string Text(std::size_t bytes, const std::vector<std::string>& words) {
    std::mt19937 random(11);
    std::string text;
    std::size_t nextHit = 10000;
    while (text.size() < bytes) {
        if (random() % 2 == 0) {
            text += Hanzi(random);
        } else {
            const char ascii[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            text += ascii[random() % (sizeof(ascii) - 1)];
        }
        if (text.size() >= nextHit) {
            text += words[random() % words.size()];
            nextHit += 10000;
        }
    }
    return text;
}

void Run(benchmark::State& state, bool mask) {
    engine::Log::SetConsoleOutput(false);
    WordCheck check;
    check.SetWordFile(WordFile(static_cast<int>(state.range(0))));
    const std::string text = Text(static_cast<std::size_t>(state.range(1)), *check.WordList());
    for (auto _ : state) {
        if (mask) {
            benchmark::DoNotOptimize(check.ReplIllegalStr(text));
        } else {
            benchmark::DoNotOptimize(check.IsIllegal(text));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(1));
    engine::Log::SetConsoleOutput(true);
}

void BM_WordCheckIsIllegal(benchmark::State& state) {
    Run(state, false);
}
void BM_WordCheckReplIllegalStr(benchmark::State& state) {
    Run(state, true);
}

// The same 10,000 words over 50 KB and 100 KB; 1,000 and 10,000 words over the same 100 KB.
void Cases(benchmark::internal::Benchmark* b) {
    b->Args({10000, 50000})->Args({10000, 100000})->Args({1000, 100000})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_WordCheckIsIllegal)->Apply(Cases);
BENCHMARK(BM_WordCheckReplIllegalStr)->Apply(Cases);

}  // namespace
