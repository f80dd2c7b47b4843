/*
 * Stops a timed battle and drives the screens that follow it. TimeOver passes the placing and the
 * roommate list down a chain of nested callbacks: each one finds the component on the screen just
 * opened, gives it its data and hands it an Action that opens the next screen. The components read
 * that data in Start or later, so it has to be set before they start. Pictures and list rows
 * arrive through load callbacks, which therefore hold Refs and check that their target still
 * exists. The last screen builds one row per roommate and credits the player's own coins while
 * filling that row.
 */
#include "battle/TimeUpScreens.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/RectTransform.h"
#include "platform/stats/Statistics.h"

#include "battle/EntityActor.h"
#include "battle/FightData.h"
#include "battle/FightManager.h"
#include "data/GameConfigManager.h"
#include "data/RData.h"
#include "data/UserData.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "foundation/PlatformUtils.h"
#include "foundation/Utils.h"
#include "net/RequestManager.h"
#include "net/protocol/UdpSprotoType.h"
#include "ui/UIManager.h"

namespace {

// The callback holds a Ref, not a pointer, and resolves it when the sprite arrives, so an image
// that has gone by then is skipped. The optional step after runs only once the new sprite is in
// place, which makes it the spot for anything that depends on the picture, such as sizing.
void LoadPicture(const std::string& path, const engine::Ref<engine::Image>& target,
                 std::function<void(engine::Image&)> after = nullptr) {
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        path, [target, path, after = std::move(after)](std::shared_ptr<engine::Sprite> sprite) {
            if (!sprite) {
                engine::Log::Warning(fmt::format("result screens: no picture {}", path));
                return;  // the image keeps its picture
            }
            if (engine::Image* image = target.Get()) {
                image->SetOverrideSprite(std::move(sprite));
                if (after)
                    after(*image);
            }
        });
}

// A click on the mask destroys the screen, then runs the action.
void CloseOnMask(engine::Image* mask, engine::GameObject& screen, std::function<void()> action) {
    // Without a mask no handler is installed, and the screen then has no close from here.
    if (mask == nullptr)
        return;
    const engine::Ref<engine::GameObject> held(&screen);
    // The action is copied into the handler at this moment, so changing the component's Action
    // afterwards has no effect on the click.
    UIEventTrigger::Get(&mask->GetGameObject(), true)->onClick = [held, action](engine::GameObject*) {
        engine::GameObject* open = held.Get();
        // Guards against a second click on a screen that is already going: the action would
        // otherwise run twice and open the next screen twice.
        if (open == nullptr || open->IsDestroyed())
            return;
        // The old screen is given up before the action runs, so the next one is opened only after
        // this one is marked for destruction.
        engine::Object::Destroy(open);
        if (action)
            action();
    };
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get())
        t->SetText(std::move(text));
}

// Accepts null, so callers can pass Ref::Get() directly for parts a template may lack.
void Show(engine::Component* c, bool shown) {
    if (c != nullptr)
        c->GetGameObject().SetActive(shown);
}

}  // namespace

// ---- the time-up ----------------------------------------------------------------------------------

void FightTimeUp::TimeOver(std::int32_t place, FightRequest::Roommates roommates) {
    FightManager& fight = FightManager::GetInstance();
    // The battle is stopped before any screen is asked for, so none of them opens over a running
    // fight.
    fight.GameStart = false;
    fight.GameOver();
    platform::stats::Statistics::Record("level_finish", "level2");
    UIManager& ui = UIManager::GetInstance();
    // Place and roommates are captured by value at each level, because the inner callbacks run on
    // the player's clicks, long after this call has returned.
    ui.ShowFinalRankUI([place, roommates](engine::GameObject* screen) {
        auto* final = screen->GetComponent<FinalRankController>();
        // A screen without its component ends the chain here: no Action is set, so nothing further
        // opens from it.
        if (final == nullptr)
            return;
        final->Rank = place;
        final->Action = [place, roommates] {
            UIManager::GetInstance().ShowDanUI([place, roommates](engine::GameObject* tier) {
                auto* dan = tier->GetComponent<DanUIController>();
                if (dan == nullptr)
                    return;
                // The same placing serves both screens: the first only prints it, this one turns
                // it into a tier change.
                dan->Rank = place;
                dan->Action = [roommates] {
                    UIManager::GetInstance().ShowTimeResultUI([roommates](engine::GameObject* list) {
                        if (auto* result = list->GetComponent<TimeResultController>())
                            result->ResultList = roommates;
                    });
                };
            });
        };
    });
}

// ---- FinalRankController --------------------------------------------------------------------------

void FinalRankController::Start() {
    // The placing is readable at once; with Rank 2 the label says "第2名". The share part stays
    // hidden until InitView decides about it.
    SetLabel(m_RankText, fmt::format("第{}名", Rank));
    if (engine::Transform* share = GetTransform().Find("share"))
        share->GetGameObject().SetActive(false);
    StartRoutine(MyContinue());
}

engine::Routine FinalRankController::MyContinue() {
    // Suspends only this routine; the screen stays up, but its mask has no click handler yet.
    co_await engine::WaitSeconds(kWait);
    InitView();
}

void FinalRankController::InitView() {
    // The flag and the mask's handler are set together, so Closable() turns true just when a click
    // starts to count.
    m_Closable = true;
    CloseOnMask(m_Mask.Get(), GetGameObject(), Action);
    engine::Transform* share = GetTransform().Find("share");
    if (share == nullptr)
        return;
    // Visibility depends on the channel, while the click handler below is attached on every
    // channel.
    share->GetGameObject().SetActive(PlatformUtils::CurrentPlatform() == "QB_TENCENT");
    if (auto* button = share->GetGameObject().GetComponentInChildren<engine::Button>(true)) {
        UIEventTrigger::Get(&button->GetGameObject(), true)->onClick = [](engine::GameObject*) {
            // The cameras are looked up by name at the click rather than captured earlier, so the
            // capture uses those present at that moment. One that is not found is passed on as
            // null.
            engine::Camera* scene = nullptr;
            engine::Camera* main = nullptr;
            if (engine::GameObject* o = engine::GameObject::Find("SceneCamera"))
                scene = o->GetComponent<engine::Camera>();
            if (engine::GameObject* o = engine::GameObject::Find("Main Camera"))
                main = o->GetComponent<engine::Camera>();
            Utils::Capture(scene, main,
                           engine::RectInt{0, 0, engine::Screen::Width(), engine::Screen::Height()});
        };
    }
}

// ---- DanUIController ------------------------------------------------------------------------------

std::vector<CircleInfo> DanUIController::StarLayout(std::int32_t count, float badgeHeight) {
    // The distance grows with the badge: half its height plus 40, so a badge 200 high gives 140
    // and a height of 0 gives 40.
    std::vector<CircleInfo> points = UIUtils::CreateCircle({0, 0}, badgeHeight / 2.0f + 40.0f, 25.0f, count);
    // Turns the three-way comparison into the less-than the sort needs. The order matters to
    // Start, which lights stars by index.
    std::stable_sort(points.begin(), points.end(),
                     [](const CircleInfo& a, const CircleInfo& b) { return UIUtils::Compare(a, b) < 0; });
    return points;
}

void DanUIController::Start() {
    CloseOnMask(m_Mask.Get(), GetGameObject(), Action);
    if (engine::Transform* mark = GetTransform().Find("upordown"))
        m_UpOrDown = mark->GetGameObject().GetComponent<engine::Image>();
    UserData& user = UserData::GetInstance();
    // The old tier has to be read before UpdateRankStar changes it, or the comparison below could
    // not see a fall.
    const std::int32_t old = user.Rank();
    user.UpdateRankStar(Rank);
    const std::int32_t tier = user.Rank();
    // A smaller number is a lower tier: going from 5 to 4 loads the falling mark, while staying at
    // 5 or rising to 6 leaves the image as it is.
    if (tier < old)
        LoadPicture(kFalling, m_UpOrDown);
    // The size is cast to a signed type so that a negative tier compares as negative. An unknown
    // tier is logged and skips the badge picture, but the steps after it still run.
    const bool known = tier >= 0 && tier < static_cast<std::int32_t>(GlobalData::DanImageArray.size());
    if (!known)
        engine::Log::Error(fmt::format("tier screen: tier {} is outside 0..11; no badge and no name", tier));
    SetLabel(m_DanText, std::string(GlobalData::DanText(tier)));
    if (known)
        LoadPicture("Textures/ui/common/big_dan/" + std::string(GlobalData::DanImage(tier)) + ".png",
                    m_DanImage);
    // Without a configuration row or a badge image there is nothing to hang stars on, so the
    // screen keeps its text and shows none.
    const RData* row = GameConfigManager::GetInstance().GetRankDataByRank(tier);
    engine::Image* badge = m_DanImage.Get();
    if (row == nullptr || badge == nullptr)
        return;
    // Taken from the sprite the badge shows right now; with no sprite the height stays 0 and the
    // stars sit at the minimum distance.
    float height = 0.0f;
    if (const auto& sprite = badge->ActiveSprite())
        height = static_cast<float>(sprite->Height());
    // The row's Levelup_stars sets how many stars are drawn, lit and unlit together; the player's
    // own count only decides how many of them are lit.
    const std::vector<CircleInfo> points = StarLayout(row->Levelup_stars(), height);
    for (std::size_t i = 0; i < points.size(); ++i) {
        engine::GameObject* star =
            engine::GameObject::Create("star" + std::to_string(i), &badge->GetTransform());
        // The star takes the badge's layer, so anything that selects by layer treats the two
        // alike.
        star->SetLayer(badge->GetGameObject().Layer());
        auto* image = star->AddComponent<engine::Image>();
        if (engine::RectTransform* rect = engine::GetRectTransform(*star)) {
            rect->SetSizeDelta({48, 48});
            rect->SetAnchoredPosition(points[i].Pos);
        }
        // The scale multiplies whatever size the star has: 48 shows as 31.2, and the native size
        // set later is reduced in the same way.
        star->GetTransform().SetLocalScale({0.65f, 0.65f, 1});
        star->GetTransform().SetLocalEulerAngles({0, 0, points[i].Angle});
        // Rankstar is read after the update, so it is the new count. With 2 of 5, indexes 0 and 1
        // are lit and 2 to 4 are not.
        const bool lit = static_cast<std::int32_t>(i) < user.Rankstar();
        // The native size can only be taken once the sprite is there, so it is set in the after
        // step; until then the 48 by 48 above holds.
        LoadPicture(lit ? kStarOn : kStarOff, image, [](engine::Image& shown) { shown.SetNativeSize(); });
        Stars.emplace_back(star);
    }
}

// ---- TimeResultItem -------------------------------------------------------------------------------

void TimeResultItem::ClickAttention() {
    // The message and the hiding of the button do not wait for the server. Hiding it also keeps
    // the player from sending the same request again from this row.
    UIManager::GetInstance().ShowTipsUI("关注成功");
    Show(m_Attention.Get(), false);
    // Only a present actor can be known as a robot. With no actor the request still goes out, by
    // Uid.
    if (Entity && Entity->IsRobot)
        return;
    RequestManager::FollowRequest(Uid, true, nullptr);
}

void TimeResultItem::ClickLike() {
    UIManager::GetInstance().ShowTipsUI("点赞+1");
    Show(m_Like.Get(), false);
    if (Entity && Entity->IsRobot)
        return;  // a robot's uid is no account: nothing to like on the server
    RequestManager::LikeRequest(Uid, nullptr);
}

// ---- TimeResultController -------------------------------------------------------------------------

int TimeResultController::Compare(const UdpSprotoType::Roommate& a, const UdpSprotoType::Roommate& b) {
    // Negative means a comes first: scores 500 and 300 give -1, equal scores give 0. The
    // EntityActor overload sorts the other way round.
    return a.resource() > b.resource() ? -1 : (a.resource() < b.resource() ? 1 : 0);
}

int TimeResultController::Compare(const EntityActor& a, const EntityActor& b) {
    return a.MaxExp < b.MaxExp ? -1 : (a.MaxExp > b.MaxExp ? 1 : 0);
}

void TimeResultController::Start() {
    if (!ResultList)
        return;
    std::int32_t place = 0;
    for (const auto& mate : *ResultList) {
        // Counted before the null check, so an empty entry still uses up its place: a list of A,
        // null, C makes rows 1 and 3.
        ++place;
        if (!mate)
            continue;
        CreateItem(place, mate, nullptr);
    }
}

void TimeResultController::CreateItem(std::int32_t place, std::shared_ptr<UdpSprotoType::Roommate> mate,
                                      std::function<void(engine::GameObject*)> callback) {
    // The row may arrive after the screen has gone; the Ref detects that, and the row is then
    // destroyed because nobody else would own it. The captured mate pointer keeps the roommate's
    // data alive until then.
    const engine::Ref<TimeResultController> self(this);
    LoadManager::CreateInstanceAutoRelease(
        kItem, [self, place, mate, callback = std::move(callback)](engine::GameObject* row) {
            if (row == nullptr)
                return;
            TimeResultController* screen = self.Get();
            if (screen == nullptr) {
                engine::Object::Destroy(row);
                return;
            }
            screen->FillItem(row, place, *mate);
            if (engine::GameObject* content = screen->m_Content.Get()) {
                row->GetTransform().SetParent(&content->GetTransform(), false);
                // Rows arrive in any order; each stands after the rows of better places.
                std::erase_if(screen->m_Rows, [](const auto& r) { return r.second.Get() == nullptr; });
                screen->m_Rows.emplace_back(place, row);
                // Every arrival renumbers all rows. If place 3 comes first it gets index 0; when
                // place 1 follows, it takes index 0 and place 3 moves to 1.
                std::vector<std::pair<std::int32_t, engine::GameObject*>> order;
                for (const auto& [p, object] : screen->m_Rows)
                    order.emplace_back(p, object.Get());
                std::stable_sort(order.begin(), order.end());
                for (std::size_t i = 0; i < order.size(); ++i)
                    order[i].second->GetTransform().SetSiblingIndex(i);
            }
            row->GetTransform().SetLocalScale({1, 1, 1});
            if (callback)
                callback(row);
        });
}

void TimeResultController::FillItem(engine::GameObject* row, std::int32_t place,
                                    const UdpSprotoType::Roommate& mate) {
    auto* item = row->GetComponent<TimeResultItem>();
    if (item == nullptr)
        return;
    FightData* fight = FightManager::GetInstance().FightInfo();
    item->Uid = mate.uid();
    // Cleared first, so the row keeps an actor only if this lookup finds one; with no fight data
    // it stays empty.
    item->Entity = nullptr;
    if (fight != nullptr)
        for (const auto& entry : fight->ActorEntityDic().Entries())
            if (entry.first == mate.uid())
                item->Entity = entry.second;
    if (place >= 1 && place <= 3) {
        Show(item->m_RankImage.Get(), true);
        // Places are 1-based and the list is 0-based: place 1 takes entry 0, place 3 takes entry
        // 2. TextureList must keep at least three entries.
        LoadPicture(TextureList[static_cast<std::size_t>(place - 1)], item->m_RankImage);
    } else {
        Show(item->m_RankImage.Get(), false);
    }
    SetLabel(item->m_RankText, std::to_string(place));
    // Dark on a medal, white on the row (the rank list's rule).
    if (engine::Text* number = item->m_RankText.Get())
        number->SetColor(place <= 3 ? engine::Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}
                                    : engine::Color{1, 1, 1, 1});
    // The mark is drawn at random for each row and does not come from the roommate's data; exactly
    // one of the two is shown.
    const bool boy = engine::Random::Range(0, 2) == 0;
    Show(item->m_SexBoy.Get(), boy);
    Show(item->m_SexGirl.Get(), !boy);
    // A roommate who has left the room has no actor: the row stays, with an empty name.
    SetLabel(item->m_NameText, item->Entity ? item->Entity->Name : std::string());
    SetLabel(item->m_Score, std::to_string(mate.resource()));
    SetLabel(item->m_KillNum, std::to_string(mate.killnum()));
    // The colours are rich-text tags inside one label. With 20 coins and a bonus of 5 it reads
    // 20+5; without a bonus the second part and the MVP mark are both left out.
    std::string award = fmt::format("<color=#333333>{}</color>", mate.rankingcoin());
    const bool mvp = mate.mvpcoin() > 0;
    if (mvp)
        award += fmt::format("<color=#fffd35>+{}</color>", mate.mvpcoin());
    SetLabel(item->m_Award, award);
    Show(item->m_Mvp.Get(), mvp);
    const bool own = mate.uid() == UserData::GetInstance().Uid();
    if (own) {
        UserData& user = UserData::GetInstance();
        // Filling the row has this side effect: 100 coins with 20 and a bonus of 5 become 125.
        // Filling the player's own row a second time would add them again.
        user.SetCoin(user.Coin() + mate.rankingcoin() + mate.mvpcoin());
    }
    Show(item->m_Like.Get(), !own);
    Show(item->m_Attention.Get(), !own);
}

void TimeResultController::ClickReturen() {
    if (m_Leaving)
        return;  // one leave per screen
    // Set before LeaveRoom is called, so a further click during the leave is already turned away.
    m_Leaving = true;
    GlobalManager::LeaveRoom(nullptr);
}

// Components, fields and methods are registered under strings, which do not follow a rename of the
// C++ member. Rank, Action and ResultList are not registered, as TimeOver sets them in code.
void RegisterTimeUpComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<FinalRankController>("FinalRankController")
        .Field("m_Mask", &FinalRankController::m_Mask)
        .Field("m_RankText", &FinalRankController::m_RankText);
    registry.Register<DanUIController>("DanUIController")
        .Field("m_Mask", &DanUIController::m_Mask)
        .Field("m_DanText", &DanUIController::m_DanText)
        .Field("m_DanImage", &DanUIController::m_DanImage)
        .Field("m_UpOrDown", &DanUIController::m_UpOrDown);
    registry.Register<TimeResultItem>("TimeResultItem")
        .Field("m_RankImage", &TimeResultItem::m_RankImage)
        .Field("m_RankText", &TimeResultItem::m_RankText)
        .Field("m_SexBoy", &TimeResultItem::m_SexBoy)
        .Field("m_SexGirl", &TimeResultItem::m_SexGirl)
        .Field("m_NameText", &TimeResultItem::m_NameText)
        .Field("m_Score", &TimeResultItem::m_Score)
        .Field("m_KillNum", &TimeResultItem::m_KillNum)
        .Field("m_Award", &TimeResultItem::m_Award)
        .Field("m_Like", &TimeResultItem::m_Like)
        .Field("m_Attention", &TimeResultItem::m_Attention)
        .Field("m_Mvp", &TimeResultItem::m_Mvp)
        .Method("ClickAttention", &TimeResultItem::ClickAttention)
        .Method("ClickLike", &TimeResultItem::ClickLike);
    registry.Register<TimeResultController>("TimeResultController")
        .Field("m_Content", &TimeResultController::m_Content)
        .Method("ClickReturen", &TimeResultController::ClickReturen);
}
