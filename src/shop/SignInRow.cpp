/*
 * Builds a week grid out of prefabs that may arrive later, and turns the click on today's cell
 * into a claim. initSignView requests two rows, a row requests its cells on arrival, and
 * onSignofWeek draws a cell, handing the reward part to onGetSignReward. Two numberings meet here:
 * the grid index (Monday 0) picks cells, titles and sign_list entries, while the weekday (Sunday
 * 0) is used for currentDay, the reward lookup and the request. Callbacks hold a Ref to the grid's
 * object and look the component up again, so they can tell when the grid is gone.
 */
#include "shop/SignInRow.h"

#include <fmt/format.h>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "data/ItemData.h"
#include "data/PackData.h"
#include "data/UserData.h"
#include "foundation/FileUtils.h"
#include "foundation/LoadManager.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "shop/ActivityViews.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kWeekNow = "Textures/ui/activity/week_now.png";
constexpr const char* kWeekFuture = "Textures/ui/activity/week_future.png";
constexpr const char* kWeekAlready = "Textures/ui/activity/week_already.png";

// Null means the object or its component is gone; the calling callback then has to drop what it
// was about to do.
SignInRow* GridOf(const engine::Ref<engine::GameObject>& self) {
    return self ? self->GetComponent<SignInRow>() : nullptr;
}

// The weekday number (Sunday 0) of a day index (Monday 0).
std::int32_t WeekdayOfIndex(std::int32_t index) {
    // Monday 0 gives 1, Saturday 5 gives 6, and Sunday 6 wraps to 0. OnSignClick holds the
    // inverse, so the two must change together.
    return index == 6 ? 0 : index + 1;
}

// A reward entry's own picture: coins and diamonds by their icons, other items by the item table.
std::string PictureOf(std::int32_t itemId) {
    if (itemId == 1)
        return SignInOfWeek::kGold;
    if (itemId == 2)
        return SignInOfWeek::kDiamond;
    // An item without a table row, or with no texture path or an empty one, falls through to the
    // diamond picture.
    if (const ItemData* item = GameConfigManager::GetInstance().GetItemDataByID(itemId))
        if (auto path = FileUtils::GetItemTexturePath(item->Type(), itemId); path && !path->empty())
            return *path;
    return SignInOfWeek::kDiamond;
}

std::string NameOf(std::int32_t itemId) {
    if (itemId == 1)
        return "金币";
    if (itemId == 2)
        return "钻石";
    return "道具";
}

}  // namespace

void SignInRow::initSignView() {
    RefreshSignState();
    // Day indexes are handed out as rows arrive: with the first row in first, it takes 0 to 2 and
    // the second takes 3 to 6.
    m_NextDay = 0;
    engine::Ref<engine::GameObject> self(&GetGameObject());
    for (int rowIndex = 0; rowIndex < 2; ++rowIndex) {
        LoadManager::CreateInstanceAutoRelease(kRowTemplate, [self, rowIndex](engine::GameObject* row) {
            if (row == nullptr)
                return;
            SignInRow* grid = GridOf(self);
            engine::GameObject* parent =
                grid ? activity::Child(&grid->GetGameObject(), "Viewport/Content") : nullptr;
            if (parent == nullptr) {
                engine::Object::Destroy(row);
                return;
            }
            row->GetTransform().SetParent(&parent->GetTransform(), false);
            row->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            row->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
            // The cells lie 162 apart around the middle: three cells at -163, -1 and 161, four
            // cells at -243, -81, 81 and 243.
            const int cells = rowIndex == 0 ? 3 : 4;
            const float start = rowIndex == 0 ? -163.0f : -243.0f;
            engine::Ref<engine::GameObject> rowRef(row);
            for (int c = 0; c < cells; ++c) {
                // Taken before the cell is requested and captured by value, so a cell keeps its
                // day and its x whichever cell arrives first.
                const std::int32_t day = grid->m_NextDay++;
                const float x = start + 162.0f * static_cast<float>(c);
                LoadManager::CreateInstanceAutoRelease(
                    kCellTemplate, [self, rowRef, day, x](engine::GameObject* cell) {
                        if (cell == nullptr)
                            return;
                        SignInRow* g = GridOf(self);
                        // The row can be gone while the grid still lives; the cell would then have
                        // no parent, so it is destroyed.
                        if (g == nullptr || !rowRef) {
                            engine::Object::Destroy(cell);
                            return;
                        }
                        cell->GetTransform().SetParent(&rowRef->GetTransform(), false);
                        cell->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
                        cell->GetTransform().SetLocalPosition({x, 0.0f, 0.0f});
                        // Stored before drawing, so that RedrawCells and OnSignClick can find the
                        // cell by its day. The range test keeps the write inside the seven
                        // entries.
                        if (day >= 0 && day < 7)
                            g->m_Cells[static_cast<std::size_t>(day)] = cell;
                        g->onSignofWeek(cell, day);
                    });
            }
        });
    }
}

engine::GameObject* SignInRow::Cell(std::int32_t index) const {
    return index >= 0 && index < 7 ? m_Cells[static_cast<std::size_t>(index)].Get() : nullptr;
}

void SignInRow::RedrawCells() {
    RefreshSignState();
    // Cells that have not arrived are skipped; they draw themselves from the same shared state
    // when they do.
    for (std::int32_t index = 0; index < 7; ++index)
        if (engine::GameObject* cell = Cell(index))
            onSignofWeek(cell, index);
}

engine::Transform* SignInRow::WindowRoot() {
    engine::Transform* t = &GetTransform();
    // With fewer than four ancestors the climb ends at the topmost one: two levels below the top
    // it returns the second ancestor.
    for (int i = 0; i < 4 && t->Parent() != nullptr; ++i)
        t = t->Parent();
    return t;
}

void SignInRow::onSignofWeek(engine::GameObject* obj, std::int32_t index) {
    if (obj == nullptr || index < 0 || index > 6)
        return;
    const auto i = static_cast<std::size_t>(index);
    activity::SetText(obj, "lab_title", weekArray[i]);
    // These three members point at one cell at a time and must be set before onGetSignReward,
    // which writes through them.
    bt_detail = activity::Child(obj, "bt_detail");
    engine::GameObject* picture = activity::Child(obj, "bt_detail/Image");
    img_detail = picture ? picture->GetComponent<engine::Image>() : nullptr;
    engine::GameObject* count = activity::Child(obj, "bt_detail/Text");
    lab_num = count ? count->GetComponent<engine::Text>() : nullptr;
    const std::int32_t day = WeekdayOfIndex(index);
    onGetSignReward(day);
    // The record is read by grid index but today is compared by weekday: Sunday's cell reads
    // sign_list[6] and matches currentDay 0.
    const bool signedDay = sign_list[i] == 1;
    const bool today = day == currentDay && !signedDay;
    // Only today's unsigned cell offers the sign-in.
    activity::SetActive(obj, "bt_signin", today);
    // A cell that is neither today's unsigned one nor signed keeps the pictures it has.
    if (today) {
        activity::SetPicture(obj, "", kWeekNow);
        activity::SetActive(obj, "Image", false);
    } else if (signedDay) {
        activity::SetInteractable(obj, "bt_detail", false);
        activity::SetPicture(obj, "", kWeekFuture);
        activity::SetActive(obj, "Image", true);
        activity::SetPicture(obj, "Image", kWeekAlready);
    }
    engine::Ref<engine::GameObject> self(&GetGameObject());
    // Assignment replaces the handler of an earlier draw, so a redrawn cell still sends one claim
    // per click.
    if (UIEventTrigger* signin = UIEventTrigger::Get(activity::Child(obj, "bt_signin"), false))
        signin->onClick = [self](engine::GameObject*) {
            if (SignInRow* grid = GridOf(self))
                grid->OnSignClick();
        };
}

void SignInRow::onGetSignReward(std::int32_t type) {
    const EventData* row = GameConfigManager::GetInstance().GetEventDataBySignType(type, false);
    const PackData* pack = row ? GameConfigManager::GetInstance().GetPackDataByID(row->Pack_id()) : nullptr;
    if (pack == nullptr) {
        UIManager::GetInstance().ShowToastUI(kDataError, &GetTransform());
        return;
    }
    engine::GameObject* button = bt_detail.Get();
    engine::Ref<engine::GameObject> self(&GetGameObject());
    // The loop below appends handlers, so those of an earlier draw go first; otherwise a redrawn
    // cell would open its popup once per draw.
    if (UIEventTrigger* trigger = UIEventTrigger::Get(button, true))
        trigger->onClick.Clear();
    // The entries share one picture and one count, so the last entry is what the cell shows, while
    // each entry adds its own click handler.
    for (const PropertyData& entry : pack->Item()) {
        const std::int32_t id = entry.Type();
        const std::string picture = PictureOf(id);
        activity::SetPicture(
            button, "", id == 1 ? "Textures/ui/activity/gold_bg.png" : "Textures/ui/activity/gem_bg.png");
        activity::SetPicture(img_detail.Get(), picture);
        if (engine::Text* text = lab_num.Get())
            text->SetText(std::to_string(entry.Value()));
        if (UIEventTrigger* trigger = UIEventTrigger::Get(button, true))
            trigger->onClick += [self, id, picture](engine::GameObject*) {
                SignInRow* grid = GridOf(self);
                if (grid == nullptr)
                    return;
                const bool currency = id == 1 || id == 2;
                grid->onShowGiftView(grid->WindowRoot(), NameOf(id),
                                     currency ? kCurrencyDetail : "每日签到奖励", kCurrencyWay, picture);
            };
    }
}

void SignInRow::OnSignClick() {
    SoundManager::GetInstance().PlaySound("press");
    // The claim is for today on the server clock now, whatever day the grid was drawn on.
    RefreshSignState();
    const std::int32_t day = currentDay;
    // Weekday back to grid index: Wednesday 3 gives 2, Sunday 0 gives 6.
    const std::int32_t index = day == 0 ? 6 : day - 1;
    engine::Ref<engine::GameObject> self(&GetGameObject());
    // day and index are captured, so the reply marks the day that was requested even if midnight
    // passes in between.
    RequestManager::SignInGiftRequest(1, day, [self, day, index] {
        UserData& user = UserData::GetInstance();
        // The record changes before the grid is looked up, so the claim is kept with or without a
        // grid.
        user.onModifySignRecord(day, false);
        SignInRow* grid = GridOf(self);
        if (grid == nullptr) {
            // With no grid to credit and show the reward, the pack's entries are booked directly.
            if (const PackData* pack = GetCurPackData(day, false, false))
                for (const PropertyData& entry : pack->Item())
                    ItemBooking::Book(entry.Type(), entry.Value(), FragmentRule::ConvertAll);
            isSignin = true;
            return;
        }
        // A cell that has not arrived is skipped here and takes its signed look from the shared
        // state when it is drawn.
        if (engine::GameObject* cell = grid->Cell(index)) {
            activity::SetActive(cell, "bt_signin", false);
            activity::SetPicture(cell, "", kWeekFuture);
            activity::SetActive(cell, "Image", true);
            activity::SetPicture(cell, "Image", kWeekAlready);
        }
        grid->onAddSignReward(day, false, 0, [self] {
            if (SignInRow* g = GridOf(self))
                g->onShowObtainGiftUI();
            isSignin = true;
        });
        // Brings the shared state in line with the record changed above, for cells drawn from now
        // on.
        RefreshSignState();
    });
}
