/*
 * Builds the portrait grid and carries a choice from the click to the request and on to the
 * profile's picture. Start and onCloseEvent take the stored icon from UserData; InitView requests
 * the rows and, as each arrives, its cells. A click on a cell changes iconId and rebuilds the grid
 * around it, and the confirm button sends iconId. Each rebuild draws a new generation from
 * m_Token, which the load callbacks check before they attach anything.
 */
#include "social/UserHeadUIMethod.h"

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

constexpr int kPortraits = static_cast<int>(UserHeadUIMethod::strPath.size());
constexpr int kPerRow = 6;

// Ids 0 to 7 index strPath, so id 2 gives "Textures/ui/avatar/portrait_03.png". Any other id, such
// as -1 or 8, goes to PortraitPath instead of reading past the table.
std::string PictureOf(int id) {
    if (id < 0 || id >= kPortraits)
        return PortraitPath(id);
    return std::string(UserHeadUIMethod::resPath) +
           std::string(UserHeadUIMethod::strPath[static_cast<std::size_t>(id)]);
}

}  // namespace

void UserHeadUIMethod::Start() {
    userHeadUI = &GetGameObject();
    if (engine::GameObject* confirm = FindObject(&GetGameObject(), "UserHead/bt_replace")) {
        if (UIEventTrigger* trigger = UIEventTrigger::Get(confirm, true)) {
            engine::Ref<UserHeadUIMethod> weak(this);
            trigger->onClick = [weak](engine::GameObject* obj) {
                if (weak)
                    weak->onClickAction(obj);
            };
        }
    }
    iconId = UserData::GetInstance().Icon();
    InitView(iconId);
}

void UserHeadUIMethod::RemoveAllListItem() {
    ClearChildren(FindObject(&GetGameObject(), prePath));
}

void UserHeadUIMethod::InitView(int flag) {
    RemoveAllListItem();
    m_Highlighted = flag;
    engine::GameObject* content = FindObject(&GetGameObject(), prePath);
    if (!content)
        return;
    // From here on, rows and cells requested by an earlier rebuild fail IsCurrent and are
    // destroyed on arrival.
    const std::uint64_t generation = m_Token->Next();
    // Held weakly so that a pending load does not keep the token alive; lock() then fails once the
    // component has released it.
    std::weak_ptr<ArrivalToken> token = m_Token;
    engine::Ref<engine::GameObject> contentRef(content);
    engine::Ref<UserHeadUIMethod> weak(this);
    // Shared by the row callbacks of one rebuild. Ids are dealt out in the order rows arrive: the
    // first to arrive takes 0 to 5 and the second 6 and 7, whichever request it answers.
    auto counter = std::make_shared<int>(0);
    // Rounds up, so a partly filled row is counted: (8 + 6 - 1) / 6 = 2.
    const int rows = (kPortraits + kPerRow - 1) / kPerRow;
    for (int r = 0; r < rows; ++r) {
        LoadManager::CreateInstanceAutoRelease(
            "Prefabs/UI/UserInfo/ListItemImg.prefab",
            [contentRef, weak, token, generation, counter, flag](engine::GameObject* row) {
                if (!row)
                    return;
                const auto live = token.lock();
                if (!contentRef || !weak || !live || !live->IsCurrent(generation)) {
                    // The loaded row has no parent yet, so clearing the content would not remove
                    // it; it has to be destroyed here.
                    engine::Object::Destroy(row);
                    return;
                }
                row->GetTransform().SetParent(&contentRef->GetTransform(), false);
                row->GetTransform().SetLocalScale({1, 1, 1});
                engine::Ref<engine::GameObject> rowRef(row);
                for (int k = 0; k < kPerRow && *counter < kPortraits; ++k) {
                    // The id and x are fixed before the cell is requested, so cells may arrive in
                    // any order and still land in their own place.
                    const int id = (*counter)++;
                    // Cells stand 153 apart: k = 0 gives x = 102, k = 1 gives 255 and k = 5 gives
                    // 867.
                    const float x = 102.0f + 153.0f * static_cast<float>(k);
                    LoadManager::CreateInstanceAutoRelease(
                        "Prefabs/UI/UserInfo/RowItemImg.prefab",
                        [rowRef, weak, token, generation, id, x, flag](engine::GameObject* cell) {
                            if (!cell)
                                return;
                            const auto alive = token.lock();
                            if (!rowRef || !weak || !alive || !alive->IsCurrent(generation)) {
                                engine::Object::Destroy(cell);
                                return;
                            }
                            cell->GetTransform().SetParent(&rowRef->GetTransform(), false);
                            cell->GetTransform().SetLocalScale({1, 1, 1});
                            if (auto* rect = cell->GetComponent<engine::RectTransform>())
                                rect->SetAnchoredPosition3D({x, 72.4f, 0.0f});
                            weak->ShowHeadItemn(cell, id);
                            // Compares with the flag captured by this rebuild. A flag outside 0 to
                            // 7 matches no cell, so nothing is highlighted.
                            if (id == flag) {
                                if (auto* background = cell->GetComponent<engine::Image>()) {
                                    LoadSpriteInto(background, std::string(lightPath));
                                    background->SetColor({1, 1, 1, 1});
                                }
                            }
                        });
                }
            });
    }
}

void UserHeadUIMethod::ShowHeadItemn(engine::GameObject* obj, int index) {
    engine::GameObject* head = FindObject(obj, "bt_imghead");
    if (!head)
        return;
    LoadSpriteInto(head->GetComponent<engine::Image>(), PictureOf(index));
    if (auto* button = head->GetComponent<engine::Button>()) {
        engine::Ref<UserHeadUIMethod> weak(this);
        button->onClick.AddListener([weak, index] {
            if (!weak)
                return;
            // The choice stays local until onClickAction sends it.
            weak->iconId = index;
            weak->InitView(index);
        });
    }
}

void UserHeadUIMethod::onClickAction(engine::GameObject*) {
    SoundManager::GetInstance().PlaySound("press");
    engine::Ref<UserHeadUIMethod> weak(this);
    // Copied because iconId can change while the request is under way; the callback then still
    // shows the portrait that was sent.
    const int chosen = iconId;
    RequestManager::SetHeadIconRequest(chosen, [weak, chosen] {
        if (!weak)
            return;
        if (engine::GameObject* screen = weak->GetGameObject().Parent())
            LoadSpriteInto(FindIn<engine::Image>(screen, "UserInfo/Info_bg/Info_home/head_bg/headImg"),
                           PictureOf(chosen));
        UIManager::GetInstance().ShowToastUI("头像修改成功!");
        weak->InitView(chosen);
    });
}

void UserHeadUIMethod::onCloseEvent() {
    GetGameObject().SetActive(false);
    // Overwrites an unconfirmed choice with the stored icon, so the hidden panel is already
    // rebuilt for its next opening.
    iconId = UserData::GetInstance().Icon();
    InitView(iconId);
    SoundManager::GetInstance().PlaySound("press");
}
