// EntityActor's death, revive, forced moves and pickups of map items, as the key frames give them.
#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/RichText.h"
#include "platform/stats/Statistics.h"

#include "battle/EntityActor.h"
#include "battle/FastResultController.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "data/GameConfigManager.h"
#include "data/ItemData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/LoadManager.h"
#include "foundation/SoundManager.h"
#include "net/FightRequest.h"
#include "ui/UIManager.h"

namespace {

constexpr float kDeathFollowUp = 3.0f;  // s of battle time from a death to the result or the revive
constexpr float kSwallowTime = 1.5f;    // s of battle time the black hole holds an actor
constexpr float kSwallowGrow = 0.5f;    // s the hole takes to open
constexpr std::int32_t kRandomRebornMove = 11;
constexpr std::int32_t kSwallowMove = 1;
constexpr std::int32_t kResourceItem = 3;  // experience
constexpr std::int32_t kHealItem = 4;      // hit points

const std::string kBlackHole = "Prefabs/effects/props_effects/black_hole.prefab";

}  // namespace

// Acts in two stages. State, notice, effect and hiding happen at once; for the user's own actor, a
// battle timer then leads to a revive request in time mode or to the result screen in other modes.
// Other actors stop after the first stage, apart from the robots' own follow-up.
void EntityActor::OnDeath(std::int64_t killer, std::int32_t coin) {
    // A shot still waiting in FireBullet's timer reads this flag and is dropped.
    IsDeath = true;
    GetBuffContainer().ClearAll();
    FightManager& fight = FightManager::GetInstance();
    FightData* info = fight.FightInfo();
    // Null when there is no fight or the killer is not in it. The death then goes on without a
    // notice, and the result screen gets no killer name.
    const EntityActor* killerActor = info != nullptr ? info->ActorEntityDic().Find(killer) : nullptr;
    if (killerActor != nullptr) {
        // Names are escaped because the text is rich text: a name containing a tag would otherwise
        // change the colours or layout of the notice.
        info->NotifyQueue().push_back("<color=#00ff00>" + engine::RichText::Escape(killerActor->Name) +
                                      "</color><color=#ffffff>成功击杀</color><color=#ff0000>" +
                                      engine::RichText::Escape(Name) + "</color>");
        EventsDispatcher::TriggerEvent(FightEvent::FightNotity);
    }
    engine::GameObject* object = Obj.Get();
    if (!DeathEffect.empty() && object != nullptr) {
        // Position and name are copied for the callback, since the effect may arrive after the
        // actor has been moved or removed.
        const engine::Vector3 at = object->GetTransform().Position();
        const std::string name = DeathEffect;
        fight.EffectPool().GetObject(
            name, "Prefabs/effects/Death/" + name + ".prefab", [at, name](engine::GameObject* effect) {
                FightManager& manager = FightManager::GetInstance();
                effect->GetTransform().SetParent(&manager.GetEffectLayer()->GetTransform());
                effect->GetTransform().SetPosition(at);
                manager.RecycleParticleEffect(effect, name);
            });
    }
    if (object != nullptr) {
        // Hidden, not released: Reborn activates this same object again.
        object->SetActive(false);
    }

    // What follows the death does not wait for its effect, which may never come.
    if (!IsUser) {
        if (IsRobot) {
            AIDeath();  // on every client: it leaves a crowded room, or asks to revive in 5 s
        }
        return;
    }
    SoundManager::GetInstance().PlayFightSound("die");
    if (fight.GameType == ::GameType::TimeMode) {
        platform::stats::Statistics::Record("level_failed", "level2");
        fight.TimerOne().Add(kDeathFollowUp, [] { FightRequest::RebornRequest(false); });
        return;
    }
    platform::stats::Statistics::Record("level_failed", "level1");
    // Copied as a string because the killer may leave the room during the 3 s before the result is
    // shown, which would leave killerActor dangling.
    std::optional<std::string> killerName;
    if (killerActor != nullptr) {
        killerName = killerActor->Name;
    }
    fight.TimerOne().Add(kDeathFollowUp, [killerName, coin] {
        UIManager::GetInstance().ShowResultUI(killerName, std::string(), coin, &FastResultController::Fill);
    });
}

// Undoes OnDeath: clears the flag, resets the fight state, shows the object and panel again, and
// closes the user's result screen. A paid revive sets full hit points and clears buffs here, while
// an unpaid one leaves the resetting to Reset().
void EntityActor::Reborn(std::int64_t rebornindex, bool paid) {
    IsDeath = false;
    const std::optional<engine::Vector2> point = SceneData::GetInstance().RebornPoint(rebornindex);
    if (!point) {
        engine::Log::Warning(fmt::format(
            "revive of {} at reborn point {}, which the map lacks: revived in place", m_Uid, rebornindex));
    }
    if (paid) {
        SetCurrentHp(MaxHp());
        m_Dir = 0;
        ResetFight();
        GetBuffContainer().ClearAll();
    } else {
        Reset();
    }
    if (engine::GameObject* object = Obj.Get()) {
        object->SetActive(true);
        // Without a known reborn point the object keeps the position where it died.
        if (point) {
            object->GetTransform().SetPosition({point->x, point->y, 0.0f});
        }
    }
    if (IsUser) {
        EventsDispatcher::TriggerEvent(FightEvent::Revive, m_Uid);
        UIManager::GetInstance().HideUI(UIType::fightresult);
    }
    UIManager& ui = UIManager::GetInstance();
    // The panel may not exist yet, or may have been destroyed since it was listed, hence both
    // checks.
    if (const auto panel = ui.ActorInfoUI().find(m_Uid); panel != ui.ActorInfoUI().end()) {
        if (engine::GameObject* shown = panel->second.Get()) {
            shown->SetActive(true);
        }
    }
}

// Handles two kinds of forced move and ignores other types. The random one picks a reborn point
// and commits it without moving the object here; the swallow shows a black hole at the actor and
// releases it after kSwallowTime.
void EntityActor::Displacement(std::int32_t type) {
    if (type == kRandomRebornMove) {
        const std::vector<engine::Vector2>& points = SceneData::GetInstance().RebornPoints;
        // The point is random, so clients choosing for themselves would disagree; the one that may
        // send for this actor chooses. The empty test also keeps n - 1 below from going negative.
        if (points.empty() || !CanSendMsg()) {
            return;
        }
        const int n = static_cast<int>(points.size());
        const engine::Vector2 to = points[static_cast<std::size_t>(engine::Random::Range(0, n - 1))];
        if (IsRobot) {
            AICommitPos(to, 1);
            return;
        }
        FightRequest::CommitPos(to, 1);
        return;
    }
    if (type != kSwallowMove) {
        return;
    }
    // The callbacks hold a raw self pointer, and this token tells whether it is still valid. The
    // expired() test must therefore come first in each condition, before self is read.
    std::weak_ptr<int> life = m_Life;
    EntityActor* self = this;
    LoadManager::CreateInstance(kBlackHole, [life, self](engine::GameObject* hole) {
        if (hole == nullptr) {
            return;  // logged by the loader
        }
        if (life.expired() || self->IsCleared()) {
            LoadManager::Release(hole);
            return;
        }
        FightManager& fight = FightManager::GetInstance();
        engine::Transform& place = hole->GetTransform();
        place.SetParent(&fight.GetEffectLayer()->GetTransform());
        place.SetPosition({self->Pos.x, self->Pos.y, 0.0f});
        if (auto* collider = hole->GetComponent<engine::Collider2D>()) {
            // With its collider off, the hole is a mere picture here and causes no contacts of its
            // own.
            collider->SetEnabled(false);
        }
        // Starts at zero so that the tween can open it to full size during the first 0.5 s of the
        // 1.5 s hold.
        place.SetLocalScale({0.0f, 0.0f, 0.0f});
        if (engine::GameObject* object = self->Obj.Get()) {
            // Puts the object on Pos, the same point as the hole, so the two coincide even if the
            // shown position had drifted.
            object->GetTransform().SetPosition({self->Pos.x, self->Pos.y, 0.0f});
        }
        self->m_Dir = 0;
        engine::Tweens::Scale(place, {1.0f, 1.0f, 1.0f}, kSwallowGrow);
        engine::Ref<engine::GameObject> held = hole;
        fight.TimerOne().Add(kSwallowTime, [life, self, held] {
            if (!life.expired() && !self->IsCleared()) {
                self->IsGround = false;
                if (engine::Rigidbody2D* body = self->Rigidbody()) {
                    body->SetGravityScale(kGravityScale);
                }
                if (engine::GameObject* object = self->Obj.Get()) {
                    object->SetActive(true);
                }
            }
            // Outside the actor check on purpose: the hole is released even if its actor left
            // meanwhile. The reference turns null if the hole was already destroyed.
            if (engine::GameObject* effect = held.Get()) {
                LoadManager::Release(effect);
            }
        });
    });
}

// Takes the item out of the fight data first and applies its value afterwards, so an id for which
// TakeRes gives nothing has no effect.
void EntityActor::PickUpRes(std::int32_t id) {
    FightManager& fight = FightManager::GetInstance();
    FightData* info = fight.FightInfo();
    if (info == nullptr) {
        return;
    }
    const std::shared_ptr<ResEntity> entity = info->TakeRes(id);
    if (!entity) {
        return;
    }
    if (const ItemData* row = GameConfigManager::GetInstance().GetItemDataByID(entity->StaticId)) {
        // The row's value is added to the current amount: 40 experience and an item worth 15 give
        // SetCurrentExp(55).
        if (row->Type() == kResourceItem) {
            SetCurrentExp(m_CurrentExp + row->Value());
        } else if (row->Type() == kHealItem) {
            SetCurrentHp(m_CurrentHp + row->Value());
        }
    }
    // Reached for an item of another type or without a table row too, because it has already been
    // taken from the fight data and its object must still be handed back.
    fight.ReturnRes(*entity);
}
