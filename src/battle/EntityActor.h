// A battle actor: the player's own, another player or a robot, by its 64-bit uid.
//
// It holds the participant's fighting properties with their modifiers (EntityParent), level,
// experience, kills, looks (skin, weapon, shadow), its buffs and the flags that the heads-up display
// and the robots read. Once per game step the battle manager calls Update(50): the actor applies its
// own entry of the current key frame, then advances its timers and buffs and drives its rigid body
// and animation flags. Its scene object is made by FightManager::CreatePlayer (ActorCreation.cpp).
//
// Arithmetic follows the client's single-precision rules where results depend on them (speed,
// velocity, the hit-point ratio of an ability point) and integer truncation elsewhere (maximum hit
// points, the ability factors). Setters with side effects (SkinId, ShadowId, BulletId, SkillId,
// Level, CurrentExp, CurrentHp) run them on every assignment, whatever the old value; a missing
// table row leaves the fields that depend on it unchanged.
//
// Thread: main thread only. Lifetime: shared by the battle's actor table and robot queue (FightData)
// and by whoever holds it; Clear() ends its part in the battle and destroys its scene object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

#include "battle/BuffContainer.h"
#include "battle/EntityParent.h"
#include "battle/robots/BlackBoard.h"
#include "net/FightRequest.h"

namespace UdpSprotoType {
class RobotAction;
class Upos;
}  // namespace UdpSprotoType

namespace engine {
class Animator;
class Rigidbody2D;
class SkeletonAnimator;
}  // namespace engine

class BulletEntity;
class TrapEntity;

// The animation states of an actor as the model names them (no battle operation sets them).
enum class AniState : std::int32_t { Idle = 0, Run = 1, Jump = 2, Attack = 3, Skill = 4, Fall = 5 };

class EntityActor : public EntityParent, public std::enable_shared_from_this<EntityActor> {
public:
    // Gravity scale of an actor in the air and on ground (0 while it stands on a bridge).
    static constexpr float kGravityScale = 4.5f;
    // Vertical speed of a jump and horizontal speed of a sprint, world units per second.
    static constexpr float kJumpSpeed = 17.0f;
    static constexpr float kSprintSpeed = 20.0f;
    static constexpr std::int32_t kMaxLevel = 20;
    static constexpr std::int32_t kDefaultSkin = 613;
    static constexpr std::int32_t kDefaultWeapon = 701;

    // Defaults (skin 613, weapon 701, no shadow, robot timing bounds), IsUser from UserData's uid,
    // then Reset.
    explicit EntityActor(std::int64_t uid);

    bool IsUser = false;
    bool IsDeath = false;
    std::int32_t NameColor = 0;
    std::int32_t KillNum = 0;
    std::int32_t MaxExp = 0;
    // Display scale in percent (level row Size).
    std::int32_t Size = 100;
    std::string BombEffect;
    std::string DeathEffect;
    std::string ShadowEffect;
    std::string BulletTex;
    std::string BulletRes;
    // Ability points spent per ability id 1..6.
    std::map<std::int32_t, std::int32_t> AddPoints;
    bool IsSprint = false;
    bool IsDizz = false;
    bool IsBridge = false;
    bool IsJump = false;
    bool IsAttackAni = false;
    bool IsSkill = false;
    bool IsCanAttack = true;
    bool IsCanSkill = true;
    bool IsCanMove = true;
    bool FaceRight = true;
    bool IsFirst = true;
    bool IsRobot = false;
    std::string Avatar;
    std::int32_t PropId = 0;
    // Kept for the model; no battle operation reads or writes them.
    AniState AnimationState = AniState::Idle;
    float XNormal = 0.0f;
    float YNormal = 0.0f;

    // Proximity lists (FightData::Monitor fills them; nothing reads them yet), each created empty on
    // first use. They hold weak references: an actor, bullet or trap that is gone leaves an expired
    // entry until the next fill.
    std::vector<std::weak_ptr<EntityActor>>& MonitorPlayers();
    std::vector<std::weak_ptr<BulletEntity>>& MonitorBullets();
    std::vector<std::weak_ptr<TrapEntity>>& MonitorTraps();
    // Robot timing (ms).
    std::int32_t m_JumpDuringTime = 0, m_JumpRandomTime = 0, JumpRandomMinTime = 1000,
                 JumpRandomMaxTime = 10000;
    std::int32_t m_DirDuringTime = 0, m_DirRandomTime = 0, DirRandomMinxTime = 1000, DirRandomMaxTime = 10000;
    std::int32_t m_AttackCD = 0;
    bool m_RobotAttackCD = false;

    // Move direction: the stored -1, 0 or 1, negated while a reversed-controls buff (property 5) is
    // active. SetDir stores it as it is.
    std::int32_t Dir() const;
    void SetDir(std::int32_t dir) { m_Dir = dir; }
    std::int32_t StoredDir() const { return m_Dir; }

    std::int32_t SkinId() const { return m_SkinId; }
    // Stores; from the skin row: DeathEffect and the row's ability factors (CountBaseProperty);
    // then CurrentHp = MaxHp directly (no "RefreshHp").
    void SetSkinId(std::int32_t id);
    std::int32_t ShadowId() const { return m_ShadowId; }
    // Stores; for an id other than 0: ShadowEffect and the shadow row's ability factors.
    void SetShadowId(std::int32_t id);
    std::int32_t BulletId() const { return m_BulletId; }
    // Stores; from the weapon row: BulletRes, BulletTex, BaseDis 1, BasePower, BaseRange, BombEffect;
    // then ChangeBullet(0). The initial values follow the weapon only at the next Reset.
    void SetBulletId(std::int32_t id);
    std::int32_t SkillId() const { return m_SkillId; }
    // Stores and raises "PickUpSkill".
    void SetSkillId(std::int32_t id);
    std::int32_t Level() const { return m_Level; }
    // Stores; MaxExp and Size from the level row; AddSpeedPercent -= 1; raises "LevelUp" (uid).
    void SetLevel(std::int32_t level);
    std::int32_t CurrentExp() const { return m_CurrentExp; }
    // Stores; at MaxExp or more: MaxExp is taken off and, below level 20, one level up. The player's
    // own actor raises "RefreshExp".
    void SetCurrentExp(std::int32_t exp);
    // CurrentExp + the experience of the levels below Level.
    std::int32_t TotalExp() const;
    // BaseRange + AddRangePercent x 0.0066, single precision.
    float BulletSize() const;

    // The actor's buffs, created on first use.
    BuffContainer& GetBuffContainer();

    // Skin 613, weapon 701, no shadow (stored directly), then Reset.
    void Init();
    // The full reset of construction and of a revive that is not a paid full revive.
    void Reset();
    // Gravity scale 4.5 on the rigid body, when there is one.
    void ResetFight();
    // Factor points of ability id: initial value x (5n + 100) %, truncated.
    void CountBaseProperty(std::int32_t id, std::int32_t n);
    // n ability points of kind id (1..6) while the kind holds at most 9.
    void SetAddPoint(std::int32_t id, std::int32_t n);
    void AddProperty(std::int32_t id, std::int32_t n);
    // Points spent over all kinds.
    std::int32_t GetAddPoints() const;

    // Whether this client reports for the actor: the player's own, or a robot on the main client.
    bool CanSendMsg() const;
    bool CanJump() const { return IsGround; }
    bool CanSkill() const;
    bool CanMove() const { return !IsAttackAni && !IsDizz && !IsSprint; }
    bool CanAttack() const { return CanMove(); }
    // Turns the actor towards dir (0 keeps it) and flips the skeleton to match.
    void FlipX(std::int32_t dir);
    // The velocity this step gives the body, world units per second.
    engine::Vector2 GetVelocity(bool isjump);

    // The skeleton's skin = the skin row's Skinname (at creation only).
    void SetSkin(std::int32_t skinid);
    // The weapon look of weapon id (0: BulletId) on the skeleton's "bomb" slot; nothing without an
    // object.
    void ChangeBullet(std::int32_t id);

    // Places the actor: Pos and its object (depth 0).
    void Place(engine::Vector2 pos);

    // The actor's part of one game step of delta ms.
    void Update(std::int32_t delta);
    // Shoots bullet bulletid (a weapon row): IsAttackAni at once; 0.4 s later on the battle's timer
    // table (8 game steps) the bullet leaves from where the actor is then, in the facing it had now,
    // unless the actor died meanwhile; then action runs (may be empty). A skill shot (skillid not
    // 0) shows the bullet's weapon look until the bullet leaves. Needs the actor to be held by a
    // shared pointer (the actor table); otherwise it is logged and nothing is shot.
    void FireBullet(std::int32_t bulletid, std::function<void()> action, std::int32_t skillid);
    // Uses item skill skillid (a skill row): heal to full with its effect, debuffs removed, traps
    // asked for or a skill bullet fired, as the row says; then the held skill becomes 0. Ids of 0
    // or below do nothing; an id without a row is logged and only clears the held skill.
    void DoSkill(std::int32_t skillid);
    // The reports this client makes for the actor (only where CanSendMsg): a hit report, and a trap
    // request for skillid at the given world positions. The player's go out at once; a robot's
    // join its pending upload.
    void ReportHit(AttackType type, std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Upos>> list,
                   std::int32_t skillid, std::int32_t trapid);
    void ReportTrap(std::int32_t skillid, const std::vector<engine::Vector2>& positions);

    // Hit points from the server or a heal (ignored without an object or when unchanged): the
    // setter, then "WindBlood" with the uid and the change asked for.
    void HpChange(std::int32_t hp);
    // The actor dies (ActorCombat.cpp): IsDeath, its buffs removed; the kill notice "<killer>
    // 成功击杀 <actor>" (names escaped, so they show as they stand) queued with "FightNotity" when
    // the killer is in the room; the death effect from the effect pool at the actor's place; its
    // object hidden. Then, at once (also when the effect cannot be made): the player's own actor
    // plays "die", records the failed level and 3 s of battle time later asks for a free revive
    // (time mode) or opens the result screen with coin (free mode).
    void OnDeath(std::int64_t killer, std::int32_t coin);
    // The revive a key frame gives a dead actor (ActorCombat.cpp), shown again at reborn point
    // rebornindex (counted from 1; one the map lacks is logged and the actor revives where it is):
    // a paid revive refills hit points, stops the actor (Dir 0), resets its fight state and clears
    // its buffs; a free one resets it fully. The player's own actor raises "Revive" with its uid and
    // closes the result screen; an info panel of the actor is shown again.
    void Reborn(std::int64_t rebornindex, bool paid);
    // A forced move of a key frame (ActorCombat.cpp): 11 commits a random reborn point but the last
    // (nothing without reborn points, nothing on a client that does not report for the actor), 1 is
    // the black hole's swallow (the hole opens at Pos, and 1.5 s of battle time later the actor falls
    // again, shown); others do nothing.
    void Displacement(std::int32_t type);
    // The key frame's pickup of map item id by this actor (FightManager's map items): experience or
    // hit points by the item's kind, then its object back to the pool and the item forgotten. An id
    // not shown does nothing.
    void PickUpRes(std::int32_t id);
    // At the time-up: velocity 0, animator "IsGround" true and "Run" false.
    void GameOver();
    // Forgets the component caches, clears the buffs, destroys the object.
    void Clear();
    bool IsCleared() const { return m_Cleared; }

    // ---- Robots (battle/robots). The operations below read and write the robot's BlackBoard and
    // its pending RobotAction; they are called by the robot tree's leaves on the main client, the
    // reports also by the combat code for a robot this client reports for (CanSendMsg).

    // The robot's memory (made by InitAI) and its wish since the last upload (made on first write,
    // taken by the robot manager's upload).
    std::unique_ptr<::BlackBoard> BlackBoard;
    std::shared_ptr<UdpSprotoType::RobotAction> RobotAction;

    // The robot timers zeroed, the attack cool-down off, a new BlackBoard.
    void InitAI();
    // One turn: BlackBoard.Reset(), then the robot tree (no BlackBoard: InitAI first).
    void Execute();
    // The robot timers of one step of delta ms (EntityActor::Update does the same inside it).
    void AIUpdate(std::int32_t delta);

    // Reports into RobotAction (battle/robots/RobotReports.cpp); positions in world units.
    void AICommitPos(engine::Vector2 position, std::int32_t displacement);
    void AIAddTrap(std::int32_t skillid, const std::vector<engine::Vector2>& positions);
    void AIHit(AttackType type, std::shared_ptr<platform::sproto::RecordList<UdpSprotoType::Upos>> uposs,
               std::int32_t skillid, std::int32_t trapid);
    void AIPickUp(std::int32_t id, engine::Vector2 position);
    // On every client when the robot's death effect appears: leaves the room for good when it holds
    // 9 or more actors not already leaving, else revives after 5 s of battle time (AIReborn).
    void AIDeath();
    void AIReborn();

    // Perception (battle/robots/RobotPerception.cpp). Positions are the scene object's.
    bool SearchTarget();
    bool HaveTarget() const;
    bool CheckFight() const;
    bool CheckFollow() const;
    bool CheckAttackTarget();
    bool IsFaceTarget();
    static bool IsFaceTarget(std::int32_t dir, engine::Vector2 pos, engine::Vector2 target);
    bool CheckAttackDir();
    bool CheckFollowDir();
    bool IsTargetTooClose();
    bool IsTargetMove();
    bool CheckTargetH();
    void SearchBullet();
    bool BulletAimToMe();
    bool DodgeBulletProb();
    bool DodgeBulletDir();
    bool CanJumpBullet();
    bool CheckBulletJump();
    void SearchTrap();
    bool CheckTrapDir() const;
    bool DodgeTrapDir();
    bool CanJumpTrap() const { return false; }
    bool CheckTrapJump() const { return false; }
    bool CheckWall();
    bool CheckMapEdge();
    bool SearchBridge();
    bool CheckBridge() const;
    bool CheckJumpType();
    bool IsJumpNone() const;
    bool IsJumpWall() const;
    bool IsJumpBridge() const;
    bool IsBridgeFront();
    bool IsBridgeUp();
    bool IsBridgeBack();
    bool BackPassable();
    bool TargetPassable();
    bool HalfRandom();
    bool ProbAttack();
    bool ProbFollow();
    bool CheckSkill();
    bool IsRobotCanAttack() const { return IsCanAttack; }
    bool CheckAttack() const { return IsCanAttack; }

    // Movement and actions (battle/robots/RobotMoves.cpp); every one answers true.
    bool NotDir();
    bool FrontDir();
    bool RandomDir();
    bool StopDir();
    bool DoAttack();
    bool DoJump();
    bool DoSkill();
    // The direction, attack and jump cool-downs.
    void RandomDirCDTime();
    bool IsDirRandomCD() const { return m_DirDuringTime < m_DirRandomTime; }
    bool CheckDirCD();
    bool IsRobotAttackCD() const { return m_RobotAttackCD; }
    bool IsJumpRandomCD() const { return m_JumpDuringTime < m_JumpRandomTime; }
    void RandomJump();
    bool CheckJumpCD();

    // The components on Obj, looked up while the cached reference is empty (null without them).
    engine::Rigidbody2D* Rigidbody();
    engine::SkeletonAnimator* SkeletonAnimation();
    engine::Animator* GetAnimator();

private:
    void ApplyAction();
    // Robots: the pending record (made when missing), the scene object's position (Pos without an
    // object), f = 1 facing right else -1, and the direction leaves' common write.
    UdpSprotoType::RobotAction& PendingAction();
    engine::Vector2 WorldPos() const;
    std::int32_t Facing() const { return FaceRight ? 1 : -1; }
    void WriteDir(std::int32_t dir);
    void WritePos();

    std::int32_t m_Dir = 0;
    std::int32_t m_SkinId = kDefaultSkin;
    std::int32_t m_ShadowId = 0;
    std::int32_t m_BulletId = kDefaultWeapon;
    std::int32_t m_SkillId = 0;
    std::int32_t m_Level = 0;
    std::int32_t m_CurrentExp = 0;
    std::unique_ptr<BuffContainer> m_Buffs;
    std::unique_ptr<std::vector<std::weak_ptr<EntityActor>>> m_MonitorPlayers;
    std::unique_ptr<std::vector<std::weak_ptr<BulletEntity>>> m_MonitorBullets;
    std::unique_ptr<std::vector<std::weak_ptr<TrapEntity>>> m_MonitorTraps;
    engine::Ref<engine::Rigidbody2D> m_Rigidbody;
    engine::Ref<engine::SkeletonAnimator> m_Skeleton;
    engine::Ref<engine::Animator> m_Animator;
    bool m_Cleared = false;
    // Callbacks that may outlive the actor (loads, battle timers) hold a weak reference to this.
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};
