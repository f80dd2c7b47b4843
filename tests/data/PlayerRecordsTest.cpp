/*
 * Checks the plain records for players, searches, mail and notices: unset fields read as zero,
 * false or empty, and what is set reads back. Profiles are values that can be copied and then
 * changed apart from each other, while the search record is one shared instance whose content
 * stays until the next search writes over it.
 */
#include <memory>

#include <gtest/gtest.h>

#include "data/Activity.h"
#include "data/EmailData.h"
#include "data/SearchData.h"
#include "data/UserDetailInfo.h"
#include "net/protocol/SprotoType.h"

namespace {

TEST(PlayerRecordsTest, ProfilesAreIndependentRecords) {
    UserDetailInfo first;
    EXPECT_EQ(first.uid(), 0);
    EXPECT_EQ(first.name(), "");
    EXPECT_FALSE(first.isfollow());
    EXPECT_TRUE(first.liker().empty());

    first.SetUid(7);
    first.SetName("甲");
    first.SetDan(3);
    first.SetDoublehit(4);
    auto liker = std::make_shared<SprotoType::Liker>();
    liker->SetId(9);
    first.SetLiker({liker});

    // The copy is taken when the fields are already filled, so a change to second that showed up
    // in first would mean shared state. Emptying second's list must leave first with its one
    // entry.
    UserDetailInfo second = first;
    second.SetUid(8);
    second.SetDan(1);
    second.SetLiker({});
    EXPECT_EQ(first.uid(), 7);
    EXPECT_EQ(first.dan(), 3);
    EXPECT_EQ(first.doublehit(), 4);
    ASSERT_EQ(first.liker().size(), 1u);
    EXPECT_EQ(first.liker()[0]->id(), 9);
    EXPECT_EQ(second.uid(), 8);
    EXPECT_EQ(second.name(), "甲");
    EXPECT_TRUE(second.liker().empty());
}

TEST(PlayerRecordsTest, ASearchOverwritesEveryField) {
    SearchData& search = SearchData::GetInstance();
    EXPECT_EQ(&search, &SearchData::GetInstance());
    search.SetUid(1);
    search.SetIconId(2);
    search.SetSex(true);
    search.SetName("乙");
    search.SetRank(11);
    search.SetIsFocus(true);

    // The second search uses 0, false and the empty text on purpose: a setter that ignored such
    // values would leave parts of the earlier search behind.
    search.SetUid(5);
    search.SetIconId(0);
    search.SetSex(false);
    search.SetName("");
    search.SetRank(0);
    search.SetIsFocus(false);
    const SearchData& again = SearchData::GetInstance();
    EXPECT_EQ(again.uid(), 5);
    EXPECT_EQ(again.iconId(), 0);
    EXPECT_FALSE(again.sex());
    EXPECT_EQ(again.name(), "");
    EXPECT_EQ(again.rank(), 0);
    EXPECT_FALSE(again.isFocus());
}

TEST(PlayerRecordsTest, MailAndNoticeRecords) {
    EmailData mail;
    EXPECT_EQ(mail.Index(), 0);
    EXPECT_EQ(mail.Title(), "");
    EXPECT_FALSE(mail.IsRemind());
    mail.SetIndex(3);
    mail.SetDate("2018/1/15");
    mail.SetIsRemind(true);
    EXPECT_EQ(mail.Index(), 3);
    EXPECT_EQ(mail.Date(), "2018/1/15");
    EXPECT_TRUE(mail.IsRemind());

    Activity notice;
    notice.starttime = "2018/1/15 00:00:00";
    notice.path = "spring";
    EXPECT_EQ(notice.starttime, "2018/1/15 00:00:00");
    EXPECT_EQ(notice.name, "");
}

}  // namespace
