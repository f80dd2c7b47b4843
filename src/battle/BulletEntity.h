// The bullets of a battle and the components on their templates.
//
// A bullet is one record (BulletEntity) and one pooled scene object from "Prefabs/Bomb/" + the
// weapon row's Bullet + ".prefab" (the bullet pool, by bullet id). The record is made by
// BulletContainer::AddBullet; its object is set up when the pool or the loader hands it over
// (Launch), so a template that is not there yet is never touched: the bullet joins the container
// on arrival, or never when the template cannot be made.
//
// Kinds: NormalBullet (a shot without skill), SwingFrogBullet (a shot without skill of bullet 707:
// lands, rests StopTime, hops, and from the third landing on hops twice as far and 1.3 times as
// high), SkillBullet (every shot with a skill). All explode (Boom) on touching an actor or when
// their age reaches their life time. An explosion shows the weapon's effect on every client; only
// the client that reports for the shooter (EntityActor::CanSendMsg) scans the blast circle, radius
// the shooter's Range x 0.8, for actors on the layer "Actor" and reports them in a hit report. A
// collider there that belongs to no actor (the actor's trigger child, a trap body) is passed over;
// the scan goes on with the next one. A skill bullet that finds nobody asks for its skill's trap at
// the explosion point.
//
// Units: ms for ages and times, world units and world units per second for positions and speeds.
// Thread: main thread only (game steps, the rendered frame's container step, physics callbacks).
// Lifetime: records are owned by the battle's BulletContainer; the template components reach their
// record through a weak reference, so a parked or orphaned object never sees a dead record.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision2D.h"
#include "platform/sproto/Encoder.h"

#include "net/protocol/UdpSprotoTypeFwd.h"

class EntityActor;
class BulletContainer;

namespace engine {
class Animator;
class Rigidbody2D;
}  // namespace engine

class BulletEntity {
public:
    // The default life before the template gives its own (ms).
    static constexpr std::int64_t kDefaultLifeTime = 2500;
    // Blast radius = shooter's Range x kBlastFactor x 0.5.
    static constexpr float kBlastFactor = 1.6f;

    virtual ~BulletEntity() = default;

    // The instance id of the bullet's object: its key in the container (0 until the object arrives).
    std::int32_t Id = 0;
    std::shared_ptr<EntityActor> Player;
    // The weapon row id; also the bullet pool's key.
    std::int32_t StaticId = 0;
    bool IsProtect = false;
    std::int64_t AliveTime = 0;
    std::int64_t LifeTime = kDefaultLifeTime;
    engine::Vector2 Pos;
    // Launch velocity (world units per second).
    engine::Vector2 Speed;
    engine::Ref<engine::GameObject> Obj;
    // What the last explosion scan found (uid and the actor's position x 100).
    std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Upos>> BoomList =
        std::make_shared<platform::sproto::RecordList<UdpSprotoType::Upos>>();

    // One step of delta ms (the base does nothing).
    virtual void Update(std::int32_t delta);
    // The explosion: effect, then (reporting client only) the scan and the kind's report.
    virtual void Boom();

    // The radius of this bullet's blast (world units).
    float BlastRadius() const;
    // The bullet object's position now (x, y), or Pos when it has none.
    engine::Vector2 Where() const;

protected:
    // The common part of Boom: BoomList refilled, the effect shown, the scan on the reporting client.
    // True when this client reports for the shooter.
    bool BoomCommon();
};

class NormalBullet : public BulletEntity {
public:
    void Boom() override;
};

class SwingFrogBullet : public BulletEntity {
public:
    static constexpr std::int32_t kBulletId = 707;

    std::int32_t StopTime = 0;  // ms resting on ground before a hop
    engine::Vector2 JumpSpeed;  // hop velocity (x scaled by the shooter's Dis)
    bool IsGround = false;
    std::int32_t GroundTime = 0;  // ms spent on ground since the last hop
    bool IsRight = true;
    std::int32_t JumpTimes = 0;  // landings so far

    void Update(std::int32_t delta) override;
    void Boom() override;
};

class SkillBullet : public BulletEntity {
public:
    // The bullet that keeps its template's orientation when fired to the left.
    static constexpr std::int32_t kUnturnedBullet = 757;
    // The skill whose hit plays the sound "devour".
    static constexpr std::int32_t kDevourSkill = 909;

    std::int32_t SkillId = 0;

    void Boom() override;
};

// On the templates of normal and skill bullets: the launch values, and the contact that ends the
// bullet. Entity is set by the bullet on launch.
class BombController : public engine::Component, public engine::Contact2DReceiver {
public:
    // Launch velocity (x is multiplied by the shooter's distance factor), world units per second.
    engine::Vector2 Speed{8.0f, 4.0f};
    // Life in seconds.
    float LifeTime = 2.5f;

    std::weak_ptr<BulletEntity> Entity;
    engine::Rigidbody2D* Body();

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Rigidbody2D> m_Body;
};

// On the template of the swing frog (bullet 707): launch and hop values, landings and the contact
// that ends it.
class SwingFrogController : public engine::Component, public engine::Contact2DReceiver {
public:
    engine::Vector2 Speed{6.0f, 6.0f};
    engine::Vector2 JumpSpeed{5.0f, 8.0f};
    float LifeTime = 4.0f;
    float StopTime = 0.3f;

    std::weak_ptr<SwingFrogBullet> Entity;
    engine::Rigidbody2D* Body();
    engine::Animator* GetAnimator();

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;

protected:
    void Start() override;
    void OnEnable() override;

private:
    engine::Ref<engine::Rigidbody2D> m_Body;
    engine::Ref<engine::Animator> m_Animator;
};

// On effect templates: how long the effect plays (seconds) before it goes back to its pool; the
// recycling waits 4 s for an effect without one.
class EffectDuration : public engine::Component {
public:
    float duration = 1.0f;
};

// Bullet records that no kind above is made from: a shooter's uid, a bullet type and a life time;
// an arrow starts with a life time of 3.
struct BulletParent {
    std::int64_t m_UserId = 0;
    std::int32_t m_BulletType = 0;
    std::int32_t liveTime = 0;
};

struct ArrowBullet : BulletParent {
    ArrowBullet() { liveTime = 3; }
};

// Registers BombController, SwingFrogController and EffectDuration with their template fields.
void RegisterBulletComponents();
