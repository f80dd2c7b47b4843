/*
 * Hides the confirmation panel on either answer and, on yes, sends an unfollow request whose
 * callback updates the local follow data and then the profile screen.
 */
#include "social/CancelFocusUIMethod.h"

#include "data/UserData.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "social/UserInfoUIMethod.h"

void CancelFocusUIMethod::onYesEvent() {
    GetGameObject().SetActive(false);
    engine::GameObject* screen = GetGameObject().Parent();
    UserInfoUIMethod* profile = screen ? screen->GetComponent<UserInfoUIMethod>() : nullptr;
    if (profile && profile->ShownUid() != 0) {
        // Copied for the callback, which may run after the profile has closed: the removal needs
        // only the uid, and the weak handle guards the screen update.
        const std::int64_t uid = profile->ShownUid();
        engine::Ref<UserInfoUIMethod> weak(profile);
        RequestManager::FollowRequest(uid, false, [weak, uid] {
            UserData::GetInstance().RemoveFollowByID(uid);
            if (weak)
                weak->Unfollowed();
        });
    }
    SoundManager::GetInstance().PlaySound("press");
}

void CancelFocusUIMethod::onNoEvnet() {
    GetGameObject().SetActive(false);
    SoundManager::GetInstance().PlaySound("press");
}
