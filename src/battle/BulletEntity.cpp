/*
 * Decides how bullets end, what an explosion reports and how the swing frog moves in between. Two
 * events lead to Boom: the container's age check, and a contact with an actor noticed by a
 * template's controller. The kinds' Boom overrides run BoomCommon, which shows the effect and,
 * where this client speaks for the shooter, fills BoomList; they then turn that list into a hit
 * report or, for skills, possibly a trap request. The frog's work is split: its controller notes
 * landings and take-offs in the record, and the record's Update reads them to time the hops.
 */
#include "battle/BulletEntity.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "battle/BattleLayers.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/PlayerController.h"
#include "data/GameConfigManager.h"
#include "data/SData.h"
#include "data/WeaponData.h"
#include "foundation/SoundManager.h"
#include "net/FightRequest.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

// Finds a component on the owner's object and keeps it for later calls. A search without result is
// not remembered, so the next call searches again.
template <class T>
T* Cached(engine::Ref<T>& cache, const engine::Component& owner) {
    if (T* held = cache.Get()) {
        return held;
    }
    T* found = owner.GetComponent<T>();
    cache = found;
    return found;
}

// Ends the bullet the contact belongs to, or the orphan object itself (a template object no bullet
// owns). A contact that reaches a parked object (a second contact of the step that ended it) is
// ignored.
template <class Entity>
bool Orphan(const std::shared_ptr<Entity>& entity, engine::Component& self) {
    // False tells the caller to go on with a live record; true means there is no bullet left to
    // end.
    if (entity) {
        return false;
    }
    if (self.GetGameObject().ActiveInHierarchy()) {
        engine::Object::Destroy(&self.GetGameObject());
    }
    return true;
}

// Boom must come before Remove: it reads the object's position through Where, and Remove hands
// that object back to the pool. The caller's shared pointer keeps the record alive once the
// container has dropped it.
void EndOnActor(const std::shared_ptr<BulletEntity>& bullet) {
    bullet->Boom();
    if (FightData* fight = FightManager::GetInstance().FightInfo()) {
        fight->BulletContainer().Remove(bullet->Id);
    }
}

}  // namespace

void BulletEntity::Update(std::int32_t /*delta*/) {}

// A plain BulletEntity shows its effect and may fill BoomList, but sends no report; the derived
// kinds add that.
void BulletEntity::Boom() {
    BoomCommon();
}

// Range 2 gives 2 x 1.6 x 0.5 = 1.6. The 0 for a missing shooter is not used by BoomCommon, which
// returns before its scan in that case.
float BulletEntity::BlastRadius() const {
    return Player ? Player->Range() * kBlastFactor * 0.5f : 0.0f;
}

engine::Vector2 BulletEntity::Where() const {
    if (const engine::GameObject* object = Obj.Get()) {
        const engine::Vector3 at = object->GetTransform().Position();
        return {at.x, at.y};
    }
    return Pos;
}

// Effect and scan are independent: a missing weapon row costs only the effect. BoomList is emptied
// first, so a false result leaves no hits from an earlier scan.
bool BulletEntity::BoomCommon() {
    BoomList->clear();
    const engine::Vector2 at = Where();
    if (const WeaponData* weapon = GameConfigManager::GetInstance().GetWeaponDataByType(StaticId)) {
        const std::string name = weapon->Effect();
        // The callback copies name and position because the bullet may be gone, and its object
        // flying again for another shot, by the time the effect is loaded.
        FightManager::GetInstance().EffectPool().GetObject(
            name, "Prefabs/effects/Boom/" + name + ".prefab", [name, at](engine::GameObject* effect) {
                FightManager& manager = FightManager::GetInstance();
                if (manager.FightInfo() == nullptr) {
                    engine::Object::Destroy(effect);  // the room was left while it loaded
                    return;
                }
                effect->GetTransform().SetParent(&manager.GetEffectLayer()->GetTransform());
                effect->GetTransform().SetPosition({at.x, at.y, 0.0f});
                manager.RecycleParticleEffect(effect, name);
            });
    } else {
        engine::Log::Warning(fmt::format("bullet {}: no weapon row, explosion without effect", StaticId));
    }
    // A true result therefore also proves that Player is set; the Boom overrides rely on this when
    // they use it without a check.
    if (!Player || !Player->CanSendMsg()) {
        return false;
    }
    const std::uint32_t mask = 1u << BattleLayers::Actor;
    for (engine::Collider2D* collider : engine::Physics2D::OverlapCircleAll(at, BlastRadius(), mask)) {
        // The actor's trigger child and trap bodies share the layer: they are no actors, the scan
        // goes on with the next collider.
        auto* body = collider->GetGameObject().GetComponent<PlayerController>();
        const std::shared_ptr<EntityActor> actor = body ? body->GetEntity() : nullptr;
        if (!actor) {
            continue;
        }
        const engine::GameObject* object = actor->Obj.Get();
        // The actor's own object gives the reported place; the collider's object stands in when
        // the actor has none.
        const engine::Vector3 place =
            object ? object->GetTransform().Position() : collider->GetGameObject().GetTransform().Position();
        auto upos = std::make_shared<UdpSprotoType::Upos>();
        upos->SetUid(actor->Uid());
        upos->SetX(FightRequest::ToWire(place.x));
        upos->SetY(FightRequest::ToWire(place.y));
        BoomList->push_back(std::move(upos));
    }
    return true;
}

// A blast that finds nobody sends nothing, so no empty hit report goes out.
void NormalBullet::Boom() {
    if (BoomCommon() && !BoomList->empty()) {
        Player->ReportHit(AttackType::Normal, BoomList, 0, 0);
    }
}

// Rest time grows only while IsGround holds. With StopTime 300 and steps of 16 ms, 18 steps give
// 288 and the 19th gives 304, which triggers the hop.
void SwingFrogBullet::Update(std::int32_t delta) {
    engine::GameObject* object = Obj.Get();
    if (!IsGround || object == nullptr) {
        return;
    }
    GroundTime += delta;
    if (GroundTime < StopTime) {
        return;
    }
    const float dis = Player ? Player->Dis() : 1.0f;
    const float sign = IsRight ? 1.0f : -1.0f;
    engine::Vector2 hop{sign * JumpSpeed.x * dis, JumpSpeed.y};
    // JumpTimes is 1 at the hop after the first landing. With JumpSpeed {5, 8}, Dis 1 and facing
    // right, the first two landings give {5, 8}, later ones {10, 10.4}.
    if (JumpTimes >= 3) {
        hop = {sign * 2.0f * JumpSpeed.x * dis, 1.3f * JumpSpeed.y};
    }
    if (auto* body = object->GetComponent<engine::Rigidbody2D>()) {
        body->SetVelocity(hop);
    }
    // IsGround is left for OnCollisionExit2D to clear; a frog that stays on the ground tries again
    // after another full StopTime.
    GroundTime = 0;
}

// Reports as a normal attack, since AddBullet makes a frog only for a shot without a skill.
void SwingFrogBullet::Boom() {
    if (BoomCommon() && !BoomList->empty()) {
        Player->ReportHit(AttackType::Normal, BoomList, 0, 0);
    }
}

// On the reporting client this ends in a hit report, a trap request or nothing. The trap is
// considered only when the scan found nobody, so one explosion never sends both.
void SkillBullet::Boom() {
    if (!BoomCommon()) {
        return;
    }
    if (!BoomList->empty()) {
        if (SkillId == kDevourSkill) {
            SoundManager::GetInstance().PlayFightSound("devour");
        }
        Player->ReportHit(AttackType::Skill, BoomList, SkillId, 0);
        return;
    }
    if (SkillId == 0) {
        return;
    }
    const SData* skill = GameConfigManager::GetInstance().GetSkillDataByID(SkillId);
    if (skill == nullptr) {
        engine::Log::Warning(fmt::format("skill bullet: skill {} has no table row, no trap asked", SkillId));
        return;
    }
    // Trapid 0 means the skill has no trap. Where still gives the explosion point, because removal
    // follows Boom both on contact and at the end of life.
    if (skill->Trapid() != 0) {
        Player->ReportTrap(SkillId, {Where()});
    }
}

// Launch can call this before Start has run, so the search happens on demand; Start merely fills
// the cache early.
engine::Rigidbody2D* BombController::Body() {
    return Cached(m_Body, *this);
}

void BombController::Start() {
    Body();
}

// The locked pointer holds the record through explosion and removal. Contacts with other layers
// are ignored, and the bullet goes on until it touches an actor or its life runs out.
void BombController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    const std::shared_ptr<BulletEntity> bullet = Entity.lock();
    if (Orphan(bullet, *this) || !GetGameObject().ActiveInHierarchy()) {
        return;
    }
    if (collision.layer == BattleLayers::Actor) {
        EndOnActor(bullet);
    }
}

engine::Rigidbody2D* SwingFrogController::Body() {
    return Cached(m_Body, *this);
}

engine::Animator* SwingFrogController::GetAnimator() {
    return Cached(m_Animator, *this);
}

void SwingFrogController::Start() {
    Body();
    GetAnimator();
}

// A pooled frog may have been parked while landed, so enabling it puts the animation back to
// airborne. The parameters are written only once the animator is initialized.
void SwingFrogController::OnEnable() {
    if (engine::Animator* animator = GetAnimator(); animator != nullptr && animator->IsInitialized()) {
        animator->SetBool("IsGround", false);
        animator->SetFloat("YSpeed", 0.0f);
    }
}

void SwingFrogController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    const std::shared_ptr<SwingFrogBullet> bullet = Entity.lock();
    if (Orphan(bullet, *this) || !GetGameObject().ActiveInHierarchy()) {
        return;
    }
    if (collision.layer == BattleLayers::Ground) {
        // A landing only counts and starts the rest; the hop itself comes from the record's
        // Update.
        ++bullet->JumpTimes;
        bullet->IsGround = true;
        if (engine::Animator* animator = GetAnimator(); animator != nullptr && animator->IsInitialized()) {
            animator->SetBool("IsGround", true);
        }
    } else if (collision.layer == BattleLayers::Actor) {
        EndOnActor(bullet);
    }
}

// Unlike the enter callback, this leaves an object without a record alone. Clearing IsGround stops
// the rest clock until the next landing.
void SwingFrogController::OnCollisionExit2D(const engine::Collision2D& collision) {
    const std::shared_ptr<SwingFrogBullet> bullet = Entity.lock();
    if (!bullet || collision.layer != BattleLayers::Ground) {
        return;
    }
    bullet->IsGround = false;
    if (engine::Animator* animator = GetAnimator(); animator != nullptr && animator->IsInitialized()) {
        animator->SetBool("IsGround", false);
        animator->SetFloat("YSpeed", 0.0f);
    }
}

// The strings are the names under which template values reach the members, so they must match the
// template data. Entity and the cached components are left out because they are set while the game
// runs.
void RegisterBulletComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<BombController>("BombController")
        .Field("Speed", &BombController::Speed)
        .Field("LifeTime", &BombController::LifeTime);
    registry.Register<SwingFrogController>("SwingFrogController")
        .Field("Speed", &SwingFrogController::Speed)
        .Field("JumpSpeed", &SwingFrogController::JumpSpeed)
        .Field("LifeTime", &SwingFrogController::LifeTime)
        .Field("StopTime", &SwingFrogController::StopTime);
    registry.Register<EffectDuration>("EffectDuration").Field("duration", &EffectDuration::duration);
}
