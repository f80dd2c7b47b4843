// An actor's shots, item skills and reports: EntityActor::FireBullet, DoSkill, ReportHit and
// ReportTrap.
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "data/GameConfigManager.h"
#include "data/SData.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// The delay between the attack and the bullet leaving (seconds of battle time: 8 game steps).
constexpr float kShotDelay = 0.4f;
// The skills' self effects.
constexpr std::int32_t kHealToFull = 1;
constexpr std::int32_t kRemoveDebuffs = 2;
// The trap that a skill without a bullet lays in front of its user.
constexpr std::int32_t kMineTrap = 1001;

// Reads the live scene position and drops z. The fallback counts when the object is gone, so a
// caller still gets a usable point.
engine::Vector2 ObjectPosition(const EntityActor& actor, engine::Vector2 fallback) {
    if (const engine::GameObject* object = actor.Obj.Get()) {
        const engine::Vector3 at = object->GetTransform().Position();
        return {at.x, at.y};
    }
    return fallback;
}

}  // namespace

// Works in two halves. The first marks the attack animation and fixes the facing; the second, run
// by the battle timer after kShotDelay, clears the mark and adds the bullet. Example: an actor
// facing right at x 2 that moves to x 2.5 and turns within the 0.4 s fires from x 2.5, still to
// the right.
void EntityActor::FireBullet(std::int32_t bulletid, std::function<void()> action, std::int32_t skillid) {
    // The timer keeps the actor: an actor that left the room meanwhile still shoots from where it
    // was (it has no object to move with or to be passed by).
    std::shared_ptr<EntityActor> self = weak_from_this().lock();
    // The lock fails when no shared_ptr owns the actor. Leaving here, before IsAttackAni is set,
    // matters because the timer callback is what clears that flag.
    if (!self) {
        engine::Log::Error(
            fmt::format("actor {}: shot of bullet {} by an actor outside the room", m_Uid, bulletid));
        return;
    }
    IsAttackAni = true;
    const bool faceRight = FaceRight;
    const engine::Vector2 from = ObjectPosition(*this, Pos);
    // A nonzero skillid marks a skill shot, which borrows the bullet's weapon look until the
    // callback puts the usual one back.
    const bool changed = skillid != 0;
    if (changed) {
        ChangeBullet(bulletid);
    }
    FightManager::GetInstance().TimerOne().Add(
        kShotDelay, [self, bulletid, action = std::move(action), skillid, faceRight, from, changed] {
            const std::shared_ptr<EntityActor>& actor = self;
            actor->IsAttackAni = false;
            // Death during the delay cancels both the bullet and the action, but the borrowed look
            // must still be undone or a revived actor would keep it.
            if (actor->IsDeath) {
                if (changed) {
                    actor->ChangeBullet(0);
                }
                return;
            }
            const engine::Vector2 start = ObjectPosition(*actor, from);
            // Without a running fight no bullet is added, yet the look is restored and the action
            // still runs.
            if (FightData* fight = FightManager::GetInstance().FightInfo()) {
                fight->BulletContainer().AddBullet(bulletid, start, actor, faceRight, skillid);
            }
            if (changed) {
                actor->ChangeBullet(0);
            }
            // Calling an empty std::function throws, so callers may pass none.
            if (action) {
                action();
            }
        });
}

// Applies a skill from its table row in a fixed order: self effect, then trap or bullet, then the
// skill id is cleared. Ids of zero or below are ignored and leave the current skill id alone.
void EntityActor::DoSkill(std::int32_t skillid) {
    if (skillid <= 0) {
        return;
    }
    const SData* row = GameConfigManager::GetInstance().GetSkillDataByID(skillid);
    if (row == nullptr) {
        engine::Log::Warning(fmt::format("actor {}: skill {} has no table row, skipped", m_Uid, skillid));
        SetSkillId(0);
        return;
    }
    if (row->Selfeffect() == kHealToFull) {
        HpChange(MaxHp());
        const std::string name = row->Effect();
        if (!name.empty() && Obj) {
            // Held weakly, unlike in FireBullet: an effect without an actor to sit on is useless,
            // so waiting for it need not keep the actor alive.
            std::weak_ptr<EntityActor> self = weak_from_this();
            FightManager::GetInstance().SkillPool().GetObject(
                name, "Prefabs/effects/props_effects/" + name + ".prefab",
                [self, name](engine::GameObject* effect) {
                    const std::shared_ptr<EntityActor> actor = self.lock();
                    engine::GameObject* owner = actor ? actor->Obj.Get() : nullptr;
                    if (owner == nullptr) {
                        engine::Object::Destroy(effect);  // the actor is gone
                        return;
                    }
                    effect->SetName(name);
                    effect->GetTransform().SetParent(&owner->GetTransform());
                    effect->GetTransform().SetPosition(owner->GetTransform().Position());
                    const float seconds = FightManager::EffectSeconds(*effect, -1.0f);
                    // A negative length means no recycling is scheduled, and the effect stays on
                    // the actor's object.
                    if (seconds >= 0.0f) {
                        FightManager::GetInstance().RecycleSkillEffect(effect, name, seconds);
                    }
                });
        }
    } else if (row->Selfeffect() == kRemoveDebuffs) {
        GetBuffContainer().RemoveDebuff();
    }
    if (row->Bomb() == 0 && row->Trapid() != 0) {
        for (std::int32_t i = 0; i < row->Trapnum(); ++i) {
            // CanSendMsg keeps clients that do not report for this actor from sending the trap
            // too. Facing left at x 3, the reported spot is x 2 at the same height.
            if (row->Trapid() == kMineTrap && CanSendMsg()) {
                const engine::Vector2 at = ObjectPosition(*this, Pos);
                ReportTrap(skillid, {{at.x + (FaceRight ? 1.0f : -1.0f), at.y}});
            }
        }
    }
    if (row->Bomb() != 0) {
        FireBullet(
            row->Bomb(), [] {}, skillid);
    }
    // Clearing the id now does not disturb the pending shot, which carries its own copy of
    // skillid.
    SetSkillId(0);
}

void EntityActor::ReportHit(AttackType type,
                            std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Upos>> list,
                            std::int32_t skillid, std::int32_t trapid) {
    // A robot's hits go through AIHit, other actors' straight to the network request. The list is
    // moved into whichever call is taken, so it must not be read afterwards.
    if (IsRobot) {
        AIHit(type, std::move(list), skillid, trapid);  // joins the robot's next upload
        return;
    }
    FightRequest::SendHit(type, std::move(list), skillid, trapid);
}

void EntityActor::ReportTrap(std::int32_t skillid, const std::vector<engine::Vector2>& positions) {
    if (IsRobot) {
        AIAddTrap(skillid, positions);
        return;
    }
    FightRequest::SendTrap(skillid, positions);
}
