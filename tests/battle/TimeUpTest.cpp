// The end of a time-mode battle headless, from the real templates, tables and placeholder art: the
// time-up chain in its order as one recorded sequence, the tier rule with the stars' layout, the
// result list's rows, and the free-mode result panel's price and fill.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "platform/stats/Statistics.h"

#include "../ui/LobbyScreenSupport.h"
#include "TempDir.h"
#include "battle/BattleServices.h"
#include "battle/EntityActor.h"
#include "battle/FastResultController.h"
#include "battle/FightManager.h"
#include "battle/LoadFightRoom.h"
#include "battle/TimeUpScreens.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "net/FightRequest.h"
#include "net/UserHelper.h"
#include "net/protocol/SprotoType.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// Opens battle-end screens against live singletons and compares their widgets and UserData with
// expected values. The fixture builds a fight room in which uid kMe is the player; a test adds
// actors, then either sends the time-up push or opens a screen directly. Input such as the placing
// or the result list is handed over in the opening callback, and Tick runs frames before the
// widgets are read; only the free-mode panel is read without a Tick in between. UserData,
// FightManager, Statistics and the installed loader outlive a single test, so what a test relies
// on is set first.
constexpr std::int64_t kMe = 7;

// The player's coin (id 1) and diamond (id 2) entries, which the coin and diamond counts live in.
void GiveWallet(std::int64_t coins, std::int64_t diamonds) {
    // Replaces the whole item list instead of adding to it, so a test starts from exactly these
    // two counts whatever an earlier screen has paid out.
    auto items = std::make_shared<UserData::ItemList>();
    for (const auto& [id, num] : {std::pair{std::int64_t{1}, coins}, std::pair{std::int64_t{2}, diamonds}}) {
        auto item = std::make_shared<SprotoType::Item>();
        item->SetId(id);
        item->SetNum(num);
        items->push_back(item);
    }
    UserData::GetInstance().SetUserItem(items);
}

// Forwards to the content loader and notes every template it is asked for, with what a callback
// wants to know at that moment.
class NotingLoader final : public ILoadAsset {
public:
    // Keeps only a reference, so the inner loader has to outlive this one.
    explicit NotingLoader(ILoadAsset& inner) : m_Inner(inner) {}
    std::function<void(const std::string&)> OnInstance;
    void LoadInstance(const std::string& filename, InstanceAction action) override {
        // Runs before the request is forwarded, so a note describes the state just before the
        // template is loaded. The check is needed because calling an empty std::function throws.
        if (OnInstance)
            OnInstance(filename);
        m_Inner.LoadInstance(filename, std::move(action));
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction) override {
        // Goes through the two-argument overload so that such a load is noted once as well; the
        // progress callback is dropped and never called.
        LoadInstance(filename, std::move(action));
    }
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind> kind,
                           AssetAction action, ProgressAction progress) override {
        // Assets and scenes are passed on without a note, which keeps the recorded sequence to
        // templates.
        m_Inner.LoadAssetProgress(filename, kind, std::move(action), std::move(progress));
    }
    void LoadScene(const std::string& filename, std::function<void()> action,
                   ProgressAction progress) override {
        m_Inner.LoadScene(filename, std::move(action), std::move(progress));
    }
    void ReleaseRef(const std::string& filename, bool unload) override {
        m_Inner.ReleaseRef(filename, unload);
    }

private:
    ILoadAsset& m_Inner;
};

// One record of a result list. It carries no place of its own; the tests expect the place to
// follow from the position in the list. With mvp left at 0 the row is expected to show no bonus.
std::shared_ptr<UdpSprotoType::Roommate> Mate(std::int64_t uid, std::int64_t score, std::int64_t kills,
                                              std::int64_t coin, std::int64_t mvp = 0) {
    auto mate = std::make_shared<UdpSprotoType::Roommate>();
    mate->SetUid(uid);
    mate->SetResource(score);
    mate->SetKillnum(kills);
    mate->SetRankingcoin(coin);
    mate->SetMvpcoin(mvp);
    return mate;
}

class TimeUpTest : public LobbyScreenTest {
protected:
    void SetUp() override {
        LobbyScreenTest::SetUp();
        DecodeTables();
        engine::RegisterPhysicsComponents();
        InstallBattleServices();
        // Has to equal kMe, because Actor makes the actor with that uid the UserEntity and the
        // tests expect its row to be treated as the player's own.
        UserData::GetInstance().SetUid(kMe);
        FightManager::GetInstance().GameType = ::GameType::TimeMode;
        FightManager::GetInstance().InitGameFight();
    }
    // Runs after the test body's locals are gone, among them the TempDir that held the record
    // file, so the statistics are pointed away from that path here. The room is left before the
    // base fixture is taken down.
    void TearDown() override {
        platform::stats::Statistics::SetRecordFile({});
        platform::stats::Statistics::Reset();
        FightManager::GetInstance().LeaveRoom();
        Tick();
        LobbyScreenTest::TearDown();
    }
    // Needs the room that SetUp creates, since FightInfo is null once the room has been left. The
    // actor has a name and an entry in the dictionary but no game object; a test that wants a body
    // adds it itself.
    std::shared_ptr<EntityActor> Actor(std::int64_t uid, std::string name, bool robot = false) {
        auto actor = std::make_shared<EntityActor>(uid);
        actor->Name = std::move(name);
        actor->IsRobot = robot;
        FightManager::GetInstance().FightInfo()->ActorEntityDic().Add(actor);
        if (uid == kMe)
            FightManager::GetInstance().FightInfo()->UserEntity = actor;
        return actor;
    }
    static FightRequest::Roommates List(std::vector<std::shared_ptr<UdpSprotoType::Roommate>> mates) {
        auto list = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Roommate>>();
        for (auto& m : mates)
            list->push_back(m);
        return list;
    }
    // A click on the screen's mask.
    static void ClickMask(engine::GameObject* screen) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // its next line. The trigger is looked up at each click because a screen may add it only
        // once it can be closed.
        ASSERT_NE(screen, nullptr);
        auto* trigger = screen->GetComponent<UIEventTrigger>();
        ASSERT_NE(trigger, nullptr) << "the mask takes no click yet";
        trigger->onClick.Invoke(screen);
    }
    // Looks at the direct children of the popup layer and returns the first live match, or null.
    // Destroyed objects are passed over because they can still hang in the layer until a later
    // frame.
    engine::GameObject* Popup(const char* name) {
        engine::Transform& layer = ui.GetUILayer(UIOrder::popup)->GetTransform();
        for (std::size_t i = 0; i < layer.ChildCount(); ++i)
            if (layer.GetChild(i)->GetGameObject().Name() == name &&
                !layer.GetChild(i)->GetGameObject().IsDestroyed())
                return &layer.GetChild(i)->GetGameObject();
        return nullptr;
    }
};

// The push to the lobby, in this order: placing, loop off, actors stopped, statistics, the final
// placing screen (closable after 3 s), the tier screen, the result list, and its return leaves.
TEST_F(TimeUpTest, TheTimeUpRunsItsChainInOrder) {
    testsupport::TempDir folder("timeup-");
    platform::stats::Statistics::Start("key", "test");
    platform::stats::Statistics::SetRecordFile(folder / "stats.txt");
    // Reads the file anew at each call and joins its lines with a bar, so a second record would
    // show up as "a|b". A file that is not there yet gives an empty string.
    const auto stats = [&] {
        std::ifstream in(folder / "stats.txt");
        std::string all, line;
        while (std::getline(in, line))
            all += (all.empty() ? "" : "|") + line;
        return all;
    };
    auto me = Actor(kMe, "阿黄");
    auto other = Actor(3, "小蓝");
    // Both actors start with a velocity that is not zero, so "stopped" in a note can only come
    // from the chain itself.
    for (auto* actor : {me.get(), other.get()}) {
        actor->Obj = engine::GameObject::Create("actor");
        auto* body = actor->Obj.Get()->AddComponent<engine::Rigidbody2D>();
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);  // keeps the velocity it is given
        body->SetVelocity({4, 2});
    }
    // Set by hand so that "loop off" in the first note is a change and not the starting state.
    FightManager::GetInstance().GameStart = true;
    std::vector<std::string> sequence;
    NotingLoader noting(m_Loader);
    LoadManager::SetLoadAsset(&noting);
    FightManager& fight = FightManager::GetInstance();
    noting.OnInstance = [&](const std::string& path) {
        // The rows of the result list are templates too; without this their notes would stand
        // between the screens and shift the indices compared below.
        if (path.find("TimeResultItem") != std::string::npos)
            return;
        // Keeps the part after the last slash. A path without a slash stays whole, because npos +
        // 1 wraps round to 0.
        std::string note = path.substr(path.rfind('/') + 1);
        note += fight.GameStart ? " loop on" : " loop off";
        // One moving actor is enough for "moving", so "stopped" means that neither body has any
        // velocity left.
        bool moving = false;
        for (auto* actor : {me.get(), other.get()})
            if (engine::Rigidbody2D* body = actor->Rigidbody())  // none once the room is left
                moving = moving || body->Velocity() != engine::Vector2{0, 0};
        note += moving ? ", moving" : ", stopped";
        note += ", stats " + stats();
        sequence.push_back(note);
    };
    auto push = std::make_shared<UdpSprotoType::timeup::request>();
    // The player's record is second in the list, which gives the Rank of 2 and the placing text
    // checked below.
    push->SetRoommate(List({Mate(3, 90, 4, 60, 20), Mate(kMe, 50, 2, 40)}));
    FightRequest::TimeOver(std::any(UserHelper::Body(push)));
    Tick();
    engine::GameObject* final = Popup("FinalRankUI(Clone)");
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetComponent<FinalRankController>()->m_RankText.Get()->GetText(), "第2名");
    EXPECT_EQ(final->GetComponent<FinalRankController>()->Rank, 2);
    EXPECT_FALSE(final->GetComponent<FinalRankController>()->Closable());
    Tick(60);  // 2 s: not closable yet
    EXPECT_EQ(final->GetComponent<UIEventTrigger>(), nullptr);
    // 60 ticks are 2 s, so these 40 bring the total to about 3.3 s, past the 3 s limit.
    Tick(40);
    EXPECT_TRUE(final->GetComponent<FinalRankController>()->Closable());
    EXPECT_FALSE(final->GetTransform().Find("share")->GetGameObject().ActiveSelf());  // not that channel
    ClickMask(final);
    Tick();
    engine::GameObject* tier = Popup("DanUI(Clone)");
    ASSERT_NE(tier, nullptr);
    EXPECT_EQ(Popup("FinalRankUI(Clone)"), nullptr);
    // Clicked after a single tick: unlike the placing screen, the tier screen is expected to take
    // its click without a wait.
    ClickMask(tier);
    Tick();
    engine::GameObject* list = ui.GetUnderUI(UIType::timeresult);
    ASSERT_NE(list, nullptr);
    list->GetComponent<TimeResultController>()->ClickReturen();
    list->GetComponent<TimeResultController>()->ClickReturen();  // one leave
    EXPECT_FALSE(fight.GameStart);
    // Moves the timer by the leave's time-out in milliseconds plus 10, so the limit is clearly
    // passed and the test need not wait in real time.
    GlobalManager::TimerOne().Update(static_cast<std::int64_t>(LoadFightRoom::kLeaveTimeOut * 1000) + 10);
    Tick();
    EXPECT_EQ(fight.FightInfo(), nullptr);  // the room is left
    const std::vector<std::string> expected = {
        "FinalRankUI.prefab loop off, stopped, stats level_finish level2",
        "DanUI.prefab loop off, stopped, stats level_finish level2",
        "FightTimeModeUI.prefab loop off, stopped, stats level_finish level2",
    };
    // Guards both the range of three and sequence[3] below. Further loads after the fourth are
    // allowed.
    ASSERT_GE(sequence.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sequence.begin(), sequence.begin() + 3), expected);
    // Only the name is compared, cut at the first space, because the loop, motion and statistics
    // parts of this note are not fixed once the room is being left.
    EXPECT_EQ(sequence[3].substr(0, sequence[3].find(' ')), "MainUI.prefab");  // back in the lobby
    // The noting loader is a local of this test, so the fixture's own loader is put back before it
    // is destroyed and before TearDown runs more frames.
    LoadManager::SetLoadAsset(&m_Loader);
}

// The tier rule at the tier screen's start, with the badge, the name, the falling mark and the
// stars lit from the left (tiers 0 and 1: 3 stars, 4 to gain, 7 to lose; tier 2: 4 stars).
TEST_F(TimeUpTest, TheTierScreenAppliesThePlacingAndLightsTheStarsFromTheLeft) {
    struct Case {
        const char* name;
        std::int32_t tier, stars, placing;
        std::int32_t newTier, newStars;
        bool falling;
        std::size_t starCount;
        const char* badge;
    };
    // Traced: tier 0 with 2 stars gains the third, which fills it and shows as tier 1 with 0. Tier
    // 2 with 0 stars loses one and lands in tier 1 with 2 of its 3. Tier 0 with 0 stars has
    // nothing to lose, so no falling mark is expected either. Placing 5 lies between the two
    // limits. The star count is that of the new tier, hence 3 for the drop from tier 2.
    const std::vector<Case> cases = {
        {"first place fills the tier", 0, 2, 1, 1, 0, false, 3, "2_baiyin"},
        {"a star more", 1, 0, 4, 1, 1, false, 3, "2_baiyin"},
        {"last place drops a tier", 2, 0, 8, 1, 2, true, 3, "2_baiyin"},
        {"last place in the lowest tier", 0, 0, 8, 0, 0, false, 3, "1_qingtong"},
        {"a middle place changes nothing", 2, 3, 5, 2, 3, false, 4, "3_huangjin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the screen writes the changed tier and stars back to
        // UserData and the next case would otherwise start from them.
        UserData::GetInstance().SetRank(c.tier);
        UserData::GetInstance().SetRankstar(c.stars);
        ui.ShowDanUI(
            [&](engine::GameObject* screen) { screen->GetComponent<DanUIController>()->Rank = c.placing; });
        Tick();
        engine::GameObject* screen = Popup("DanUI(Clone)");
        ASSERT_NE(screen, nullptr);
        auto* dan = screen->GetComponent<DanUIController>();
        EXPECT_EQ(UserData::GetInstance().Rank(), c.newTier);
        EXPECT_EQ(UserData::GetInstance().Rankstar(), c.newStars);
        EXPECT_EQ(dan->m_DanText.Get()->GetText(), std::string(GlobalData::DanTextArray[c.newTier]));
        ASSERT_TRUE(dan->m_DanImage.Get()->OverrideSprite());
        EXPECT_EQ(dan->m_DanImage.Get()->OverrideSprite()->Name(),
                  std::string("Textures/ui/common/big_dan/") + c.badge + ".png");
        const auto& mark = dan->m_UpOrDown.Get()->OverrideSprite();
        // The picture may be missing, so it is tested before its name. A case that does not fall
        // only proves that the mark is not the falling one.
        EXPECT_EQ(mark != nullptr && mark->Name() == DanUIController::kFalling, c.falling);
        ASSERT_EQ(dan->Stars.size(), c.starCount);
        for (std::size_t i = 0; i < dan->Stars.size(); ++i) {
            const auto& picture = dan->Stars[i].Get()->GetComponent<engine::Image>()->OverrideSprite();
            ASSERT_TRUE(picture);
            // With 2 stars in a tier of 3, indices 0 and 1 are lit and 2 is off.
            const bool lit = static_cast<std::int32_t>(i) < c.newStars;
            EXPECT_EQ(picture->Name(), lit ? DanUIController::kStarOn : DanUIController::kStarOff) << i;
            if (i > 0) {
                // Strictly growing x shows that the order of Stars is the order on screen, which
                // is what makes "from the left" true for the check above.
                EXPECT_LT(dan->Stars[i - 1].Get()->GetTransform().LocalPosition().x,
                          dan->Stars[i].Get()->GetTransform().LocalPosition().x);
            }
        }
        // The old screen has to be gone before the next case, as Popup returns the first live
        // object of that name.
        engine::Object::Destroy(screen);
        Tick();
    }
}

// Three stars on an arc of radius h / 2 + 40 over the badge: +25 (left), 0, -25 degrees; four at
// +37.5, +12.5, -12.5, -37.5.
TEST_F(TimeUpTest, TheStarsStandOnAnArcSymmetricAboutTheTop) {
    // With h = 110 the radius is 55 + 40 = 95. Neighbours stand 25 degrees apart and the first
    // angle is (count - 1) / 2 * 25, so 25 for three stars and 37.5 for four.
    const auto three = DanUIController::StarLayout(3, 110);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[0].Angle, 25.0f);
    EXPECT_FLOAT_EQ(three[1].Angle, 0.0f);
    EXPECT_FLOAT_EQ(three[2].Angle, -25.0f);
    EXPECT_NEAR(three[1].Pos.y, 95.0f, 1e-4f);
    // A positive angle lies to the left, so x is negative: -95 * sin(25 degrees) is about -40.1.
    EXPECT_NEAR(three[0].Pos.x, -95.0f * std::sin(25.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_NEAR(three[0].Pos.x, -three[2].Pos.x, 1e-4f);
    const auto four = DanUIController::StarLayout(4, 110);
    std::vector<float> angles;
    for (const auto& p : four)
        angles.push_back(p.Angle);
    // Exact comparison works here because all four angles are exact binary fractions.
    EXPECT_EQ(angles, (std::vector<float>{37.5f, 12.5f, -12.5f, -37.5f}));
}

// A tier outside 0..11 is logged and shows neither badge nor name nor stars, instead of reading past
// the tier tables.
TEST_F(TimeUpTest, ATierOutsideTheTableIsCheckedNotRead) {
    // The two values directly past either end of the range.
    for (const std::int32_t tier : {12, -1}) {
        SCOPED_TRACE(tier);
        UserData::GetInstance().SetRank(tier);
        UserData::GetInstance().SetRankstar(0);
        // Created before the screen opens so that it catches the message, and once per tier so
        // that the message for 12 cannot pass for the one for -1.
        engine::LogCapture log;
        ui.ShowDanUI([](engine::GameObject* screen) { screen->GetComponent<DanUIController>()->Rank = 4; });
        Tick();
        engine::GameObject* screen = Popup("DanUI(Clone)");
        ASSERT_NE(screen, nullptr);
        auto* dan = screen->GetComponent<DanUIController>();
        EXPECT_EQ(dan->m_DanText.Get()->GetText(), "");
        EXPECT_FALSE(dan->m_DanImage.Get()->OverrideSprite());
        EXPECT_TRUE(dan->Stars.empty());
        EXPECT_TRUE(log.Contains("outside 0..11"));
        engine::Object::Destroy(screen);
        Tick();
    }
}

// Rows in the server's order with place, medal, name, score, kills and coins; the MVP row shows its
// bonus; the player's own row adds its coins once and has no like or follow; a roommate who has left
// keeps a row with an empty name.
TEST_F(TimeUpTest, TheResultListShowsEveryRoommateInTheServersOrder) {
    // Uid 9 of the list below gets no actor; that is the roommate who has left.
    Actor(3, "小蓝");
    Actor(kMe, "阿黄");
    Actor(4, "机器人", true);
    GiveWallet(100, 0);
    ui.ShowTimeResultUI([&](engine::GameObject* screen) {
        screen->GetComponent<TimeResultController>()->ResultList =
            List({Mate(3, 90, 4, 60, 20), Mate(kMe, 50, 2, 40), Mate(9, 30, 1, 20), Mate(4, 10, 0, 10)});
    });
    Tick();
    engine::GameObject* screen = ui.GetUnderUI(UIType::timeresult);
    ASSERT_NE(screen, nullptr);
    engine::Transform& content =
        screen->GetComponent<TimeResultController>()->m_Content.Get()->GetTransform();
    ASSERT_EQ(content.ChildCount(), 4u);
    struct Row {
        const char* place;
        const char* name;
        const char* score;
        const char* kills;
        const char* award;
        bool mvp, buttons, medal;
    };
    // The medal ends after the third place. The second colour part appears only where the MVP
    // coins are not 0, and the robot keeps both buttons like another player.
    const Row rows[] = {
        {"1", "小蓝", "90", "4", "<color=#333333>60</color><color=#fffd35>+20</color>", true, true, true},
        {"2", "阿黄", "50", "2", "<color=#333333>40</color>", false, false, true},
        {"3", "", "30", "1", "<color=#333333>20</color>", false, true, true},
        {"4", "机器人", "10", "0", "<color=#333333>10</color>", false, true, false},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* item = content.GetChild(i)->GetGameObject().GetComponent<TimeResultItem>();
        EXPECT_EQ(item->m_RankText.Get()->GetText(), rows[i].place);
        EXPECT_EQ(item->m_NameText.Get()->GetText(), rows[i].name);
        EXPECT_EQ(item->m_Score.Get()->GetText(), rows[i].score);
        EXPECT_EQ(item->m_KillNum.Get()->GetText(), rows[i].kills);
        EXPECT_EQ(item->m_Award.Get()->GetText(), rows[i].award);
        EXPECT_EQ(item->m_Mvp.Get()->GetGameObject().ActiveSelf(), rows[i].mvp);
        EXPECT_EQ(item->m_Like.Get()->GetGameObject().ActiveSelf(), rows[i].buttons);
        EXPECT_EQ(item->m_Attention.Get()->GetGameObject().ActiveSelf(), rows[i].buttons);
        EXPECT_EQ(item->m_RankImage.Get()->GetGameObject().ActiveSelf(), rows[i].medal);
        // Exactly one of the two pictures has to show; which one is left open, also for the
        // roommate without an actor.
        EXPECT_NE(item->m_SexBoy.Get()->GetGameObject().ActiveSelf(),
                  item->m_SexGirl.Get()->GetGameObject().ActiveSelf());
    }
    // 100 from the wallet plus the 40 of the player's own record; the coins of the other rows must
    // not count. The check after three more frames would catch a sum that is added per frame.
    EXPECT_EQ(UserData::GetInstance().Coin(), 140);
    Tick(3);
    EXPECT_EQ(UserData::GetInstance().Coin(), 140);  // once
}

// The free-mode panel: its fill from the opener (a killer who left gets the neutral name) and the
// price by full revives left.
TEST_F(TimeUpTest, TheFreeModePanelShowsTheLifeAndThePriceOfTheFullRevive) {
    // Changed after SetUp has already created the room in time mode, so only code that reads the
    // type from here on sees free mode.
    FightManager::GetInstance().GameType = ::GameType::FreeMode;
    auto me = Actor(kMe, "阿黄");
    me->KillNum = 3;
    me->SetCurrentExp(12);
    Actor(3, "小蓝");
    struct Case {
        std::int32_t left;
        const char* price;
        bool enabled;
        const char* picture;
    };
    const Case cases[] = {{3, "10", true, FastResultController::kButtonPicture},
                          {2, "30", true, FastResultController::kButtonPicture},
                          {1, "50", true, FastResultController::kButtonPicture},
                          {0, "0", false, FastResultController::kGreyPicture}};
    // Starting from 0 makes the coin count at the end the plain sum of what the four openings
    // paid.
    GiveWallet(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // Has to come before Open, since the price is read right after it with no frame in
        // between.
        UserData::GetInstance().SetRebornNum(c.left);
        // Uid 99 has no actor, so this one case takes the path of the killer who left; the others
        // name uid 3.
        FastResultController::Open(c.left == 2 ? 99 : 3, "", 25);
        engine::GameObject* screen = ui.GetUnderUI(UIType::fightresult);
        ASSERT_NE(screen, nullptr);
        auto* panel = screen->GetComponent<FastResultController>();
        EXPECT_EQ(panel->m_AwardText.Get()->GetText(), "25");
        EXPECT_EQ(panel->m_KillNumText.Get()->GetText(), "3");
        EXPECT_EQ(panel->m_ScoreText.Get()->GetText(), "12");
        EXPECT_EQ(panel->m_KillText.Get()->GetText(),
                  std::string("你被 <color=#ff0000ff>") +
                      (c.left == 2 ? UIManager::kLeftKillerName : "小蓝") + "</color> 击败了");
        EXPECT_EQ(panel->m_FullRebornText.Get()->GetText(), c.price);
        engine::Transform* full = screen->GetTransform().Find("bt_fullReborn");
        EXPECT_EQ(full->GetGameObject().GetComponent<engine::Button>()->Interactable(), c.enabled);
        EXPECT_EQ(full->Find("Image")->GetGameObject().ActiveSelf(), c.enabled);
        ASSERT_TRUE(full->GetGameObject().GetComponent<engine::Image>()->OverrideSprite());
        EXPECT_EQ(full->GetGameObject().GetComponent<engine::Image>()->OverrideSprite()->Name(), c.picture);
        ui.HideUI(UIType::fightresult);
        Tick();
    }
    // Four openings at 25 each, including the one with no full revive left.
    EXPECT_EQ(UserData::GetInstance().Coin(), 100);  // 25 per death
}

}  // namespace
