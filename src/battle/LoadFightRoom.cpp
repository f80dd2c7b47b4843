/*
 * Drives entry into a battle room as a chain of small steps, and the way out again. Enter prepares
 * the global state and hands a shared record to the loading screen's callback; Step then performs
 * at most one state per call, and OnEnterReply and OnStartReply carry the chain over the waits for
 * the server. The field status links them: Step parks it at Wait before it sends a request, and
 * the enter reply moves it on to UI. LeaveRoom uses no record, only the global managers, so it
 * does not depend on the loading screen still being there.
 */
#include "battle/LoadFightRoom.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "battle/BattleLayers.h"
#include "battle/FightManager.h"
#include "battle/LoadingController.h"
#include "battle/SceneData.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "net/FightRequest.h"
#include "net/NetWorkManager.h"
#include "net/RequestManager.h"
#include "ui/UIManager.h"

namespace {

// The own actor's scene object, or none.
engine::GameObject* OwnObject(FightManager& fight) {
    FightData* info = fight.FightInfo();
    // A missing battle state and a missing own actor both give null, so callers need only one
    // test.
    if (info == nullptr || !info->UserEntity) {
        return nullptr;
    }
    return info->UserEntity->Obj.Get();
}

// The local part of every leave: status Login, the lobby ticker emptied, the battle torn down.
void TearDown() {
    GlobalManager::SetGameStatus(GameStatus::Login);
    GlobalData::NotifyQueue().clear();
    FightManager::GetInstance().LeaveRoom();
}

}  // namespace

LoadFightRoom::LoadFightRoom(::GameType gameType)
    : type(gameType), fightManager(&FightManager::GetInstance()) {}

std::shared_ptr<LoadFightRoom> LoadFightRoom::Enter(::GameType type) {
    // The record must be owned by a shared_ptr: Step takes weak_from_this for its requests, and
    // without such an owner that pointer is empty and the replies would be dropped.
    auto room = std::make_shared<LoadFightRoom>(type);
    BattleLayers::Apply();  // the map's objects take their layers as the scene loads
    GlobalManager::SetGameStatus(GameStatus::Loading);
    room->status = LoadStatus::Connect;
    GlobalData::NotifyQueue().clear();
    room->fightManager->InitGameFight();
    room->fightManager->GameType = type;
    UIManager& ui = UIManager::GetInstance();
    ui.RemoveAllUI();
    // The push handlers are in place before the first Step opens the battle session.
    FightRequest::RegisterEvent();
    ui.ShowLoadingUI([room](engine::GameObject* screen) {
        auto* loading = screen->GetComponent<LoadingController>();
        if (loading == nullptr) {
            loading = screen->AddComponent<LoadingController>();
        }
        loading->SetAction([room](float progress) { room->Step(progress); });
    });
    return room;
}

// Progress grows by 2 per call from 0, so Connect runs at 0, Scene at 2, PreLoad at 4, SceneInfo
// at 6 at the earliest, and EnterRequest passes its gate on the 26th call, at 50. A late reply
// skips nothing: if it comes at 120, UI, Actor and End still take a call each.
void LoadFightRoom::Step(float progress) {
    switch (status) {
        case LoadStatus::Connect:
            status = LoadStatus::Wait;
            GlobalManager::ConnectKcp(nullptr);
            status = LoadStatus::Scene;
            break;
        case LoadStatus::Scene:
            status = LoadStatus::Wait;
            fightManager->LoadSceneData(kMapName, nullptr);
            // The state moves on without waiting for this load's callback; SceneInfo does the
            // waiting, by looking for an object of the scene.
            LoadManager::LoadScene(std::string("Scene/") + kMapName,
                                   [] { SceneData::GetInstance().Name = kMapName; });
            status = LoadStatus::PreLoad;
            break;
        case LoadStatus::PreLoad:
            fightManager->PreLoadUITexture(nullptr);
            fightManager->PreLoadRes();
            fightManager->PreLoadSkill();
            fightManager->PreLoadPlayer(nullptr);
            status = LoadStatus::SceneInfo;
            break;
        case LoadStatus::SceneInfo: {
            if (engine::GameObject::Find("level") == nullptr) {
                break;
            }
            SceneData& scene = SceneData::GetInstance();
            GlobalManager::CheckSceneInfo(scene.MinPos, scene.MaxPos);
            fightManager->GenerateDropPos(0.0f, 0.0f, 50);
            status = LoadStatus::EnterRequest;
            break;
        }
        case LoadStatus::EnterRequest:
            if (progress < 50.0f) {
                break;
            }
            // Wait is set before the request goes out: the next frame then cannot send it again,
            // and a reply handled inside the call does not get its UI state overwritten.
            status = LoadStatus::Wait;
            RequestManager::EnterRoomRequest(
                type, [weak = weak_from_this()](std::shared_ptr<UdpSprotoType::enterarena::response> reply) {
                    if (auto room = weak.lock()) {
                        room->OnEnterReply(reply);
                    }
                });
            break;
        case LoadStatus::UI:
            if (progress < 70.0f) {
                break;
            }
            UIManager::GetInstance().ShowFastFightUI();
            status = LoadStatus::Actor;
            break;
        case LoadStatus::Actor:
            // End reads the own object's position, so the chain stays here until that object
            // exists, however far the progress has run.
            if (progress >= 80.0f && OwnObject(*fightManager) != nullptr) {
                status = LoadStatus::End;
            }
            break;
        case LoadStatus::End: {
            if (progress < 100.0f) {
                break;
            }
            status = LoadStatus::Wait;
            const engine::Vector3 place = OwnObject(*fightManager)->GetTransform().Position();
            // The callback holds the record weakly while the request is pending; the locked
            // pointer then keeps it alive through OnStartReply, which hides the screen holding the
            // other reference.
            FightRequest::GameStartRequest(engine::Vector2{place.x, place.y}, [weak = weak_from_this()] {
                if (auto room = weak.lock()) {
                    room->OnStartReply();
                }
            });
            break;
        }
        case LoadStatus::Item:
        case LoadStatus::Wait:
            break;
    }
}

void LoadFightRoom::OnEnterReply(const std::shared_ptr<UdpSprotoType::enterarena::response>& reply) {
    FightData* info = fightManager->FightInfo();
    if (!reply || info == nullptr) {
        return;  // the room was left meanwhile
    }
    info->SaveEntityData(reply->status(), reply->rebornindex());
    info->AddTrap(reply->trap());
    if (reply->resource()) {
        info->AddSyncProp(*reply->resource());
    }
    if (reply->dropitem()) {
        info->AddDropItem(*reply->dropitem());
    }
    fightManager->UpdateSkillBox(reply->itembox().get());
    // Set last, so the heads-up display opens only after the reply's data has been handed to the
    // battle state.
    status = LoadStatus::UI;
}

void LoadFightRoom::OnStartReply() {
    if (fightManager->FightInfo() == nullptr) {
        return;
    }
    fightManager->GameStart = true;
    GlobalManager::SetGameStatus(GameStatus::Fight);
    if (engine::GameObject* own = OwnObject(*fightManager)) {
        own->SetActive(true);
    }
    UIManager::GetInstance().HideUI(UIType::loading);
}

void LoadFightRoom::LeaveRoom() {
    GlobalManager::SaveChat();
    FightRequest::UnRegisterEvent();
    GlobalManager::DestroyMainLoop();
    FightManager::GetInstance().GameStart = false;
    // The reply and the time-out race; whichever comes first tears the room down.
    auto done = std::make_shared<bool>(false);
    // A reply after 2 s sets the flag, and the timer returns at once when it fires at 5 s; with no
    // reply by then the timer sets it, and a reply at 6 s does nothing. A plain bool is enough
    // because both callbacks run on the main thread.
    RequestManager::LeaveRoomRequest([done] {
        if (*done) {
            return;
        }
        *done = true;
        TearDown();
        GlobalManager::ShowMain(nullptr);
    });
    GlobalManager::TimerOne().Add(kLeaveTimeOut, [done] {
        if (*done) {
            return;
        }
        *done = true;
        engine::Log::Warning("leave room: no reply from the server, leaving locally");
        TearDown();
        NetWorkManager::GetInstance().KcpDisConnect();
        GlobalManager::ShowMain(nullptr);
    });
}
