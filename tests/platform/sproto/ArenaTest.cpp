// Decoded records share one arena per message: they stay valid for as long as anybody holds them,
// on any thread, and the arena goes when the last of them does (the sanitizer builds report a leak
// or a use after free otherwise).
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sprototest/CodecTest.h"

using platform::sproto::CodecError;
using platform::sproto::RecordList;

namespace {

// Builds a root with children and grandchildren whose values give their position: child i is named
// "child i", and its grandchild j has age 1000 * i + j. A test can so tell that it reached the
// right record.
std::shared_ptr<CodecTest::Person> Family(int children, int grandchildren) {
    auto root = std::make_shared<CodecTest::Person>();
    root->SetName("a parent with a name longer than a short string");
    root->SetAge(60);
    auto kids = std::make_shared<RecordList<CodecTest::Person>>();
    for (int i = 0; i < children; ++i) {
        auto kid = std::make_shared<CodecTest::Person>();
        kid->SetName("child " + std::to_string(i));
        kid->SetAge(i);
        auto grand = std::make_shared<RecordList<CodecTest::Person>>();
        for (int j = 0; j < grandchildren; ++j) {
            auto g = std::make_shared<CodecTest::Person>();
            g->SetAge(1000 * i + j);
            grand->push_back(g);
        }
        kid->SetChildren(grand);
        kids->push_back(kid);
    }
    root->SetChildren(kids);
    return root;
}

TEST(ArenaTest, RecordsOutliveTheMessageTheyCameFrom) {
    const std::vector<std::uint8_t> bytes = Family(3, 2)->encode();
    std::shared_ptr<CodecTest::Person> kept;
    std::shared_ptr<RecordList<CodecTest::Person>> keptList;
    {
        // decoded ends with this block. After it, only one child and the list of another child
        // keep the arena alive.
        CodecTest::Person decoded(bytes);
        kept = decoded.children()->at(2);
        keptList = decoded.children()->at(1)->children();
    }
    EXPECT_EQ(kept->name(), "child 2");
    ASSERT_EQ(kept->children()->size(), 2u);
    // Grandchild 1 of child 2: 1000 * 2 + 1.
    EXPECT_EQ(kept->children()->at(1)->age(), 2001);
    // The list alone is enough to keep its elements readable, though nobody holds child 1 any
    // more.
    EXPECT_EQ(keptList->at(0)->age(), 1000);
}

TEST(ArenaTest, ALargeMessageSpillsIntoMoreBlocks) {
    // 1 + 200 + 200 * 20 = 4201 records in one message.
    const std::vector<std::uint8_t> bytes = Family(200, 20)->encode();
    CodecTest::Person decoded(bytes);
    ASSERT_EQ(decoded.children()->size(), 200u);
    // The very last record, 1000 * 199 + 19, is checked along with the root's name, so both ends
    // of the arena are read.
    EXPECT_EQ(decoded.children()->at(199)->children()->at(19)->age(), 199019);
    EXPECT_EQ(decoded.name(), "a parent with a name longer than a short string");
}

TEST(ArenaTest, RecordsReleasedOnOtherThreadsFreeTheArenaOnce) {
    const std::vector<std::uint8_t> bytes = Family(8, 4)->encode();
    // Thread timing differs from run to run, so many rounds give different release orders a
    // chance.
    for (int round = 0; round < 50; ++round) {
        std::vector<std::shared_ptr<CodecTest::Person>> parts;
        {
            CodecTest::Person decoded(bytes);
            for (const auto& kid : *decoded.children()) {
                // Copying the pointer lets the child outlive decoded, which is gone before the
                // first thread starts.
                parts.push_back(kid);
            }
        }
        std::vector<std::thread> threads;
        for (auto& part : parts) {
            // The pointer is moved into the thread, leaving parts empty, so the last release
            // happens on one of the threads and not here. mutable is needed because reset changes
            // the captured pointer.
            threads.emplace_back([p = std::move(part)]() mutable {
                EXPECT_EQ(p->children()->size(), 4u);
                p.reset();
            });
        }
        for (auto& t : threads) {
            t.join();
        }
    }
}

TEST(ArenaTest, ADecodeThatFailsHalfwayGivesEverythingBack) {
    std::vector<std::uint8_t> bytes = Family(4, 3)->encode();
    bytes.resize(bytes.size() - 3);  // the last grandchild is cut short
    // The constructor throws when earlier records are already built, and no object exists whose
    // destructor could release them.
    EXPECT_THROW(CodecTest::Person{bytes}, CodecError);
}

}  // namespace
