/*
 * Holds the state of one fighter and advances it step by step. Stats are built in layers: config
 * rows give the Base values, Reset copies these to the InitBase values, skin and shadow scale the
 * copies, and spent points raise separate percentages. Update first applies the synchronized
 * action, then runs AI and buffs, derives the permission flags from them, and finally writes size,
 * facing, velocity and animation to the scene object. Components of that object are reached
 * through cached handles that may be empty, so their users check for null. Events tell listeners
 * about changes such as level, hp and death.
 */
#include "battle/EntityActor.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonComponents.h"
#include "engine/physics/Rigidbody2D.h"

#include "battle/FightManager.h"
#include "battle/SyncData.h"
#include "data/AbilityData.h"
#include "data/GameConfigManager.h"
#include "data/LevelData.h"
#include "data/SData.h"
#include "data/SkinData.h"
#include "data/UserData.h"
#include "data/WeaponData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "net/FightRequest.h"
#include "net/protocol/UdpSprotoType.h"
#include "ui/UIManager.h"

namespace {

// Action bits of a key frame's PlayerAction, in the order the update applies them.
constexpr std::int64_t kJumpBit = 0x1;
constexpr std::int64_t kAttackBit = 0x2;
constexpr std::int64_t kSkillBit = 0x4;
constexpr std::int64_t kHpBit = 0x8;
constexpr std::int64_t kDeathBit = 0x10;
// Bit 0x20 lies between these two and is not read by ApplyAction.
constexpr std::int64_t kPickUpBit = 0x40;
constexpr std::int64_t kAbilityBit = 0x80;

// Buff ids and property kinds the update reads.
constexpr std::int32_t kSprintBuff = 14;
constexpr std::int32_t kSpeedProperty = 3;
constexpr std::int32_t kReverseProperty = 5;
constexpr std::int32_t kDizzyProperty = 6;
constexpr std::int32_t kFrozenProperty = 7;

const GameConfigManager& Config() {
    return GameConfigManager::GetInstance();
}

// trunc(value x percent x 0.01): the integer product scaled in double precision.
std::int32_t Percent(std::int32_t value, std::int32_t percent) {
    // The product is formed in 32 bits, so it must stay below 2^31. Example: 105 at 110 percent is
    // 11550, scaled to 115.5 and cut to 115.
    return static_cast<std::int32_t>(static_cast<double>(value * percent) * 0.01);
}

template <class T>
T* Cached(engine::Ref<T>& cache, const engine::Ref<engine::GameObject>& obj) {
    if (T* held = cache.Get()) {
        return held;
    }
    engine::GameObject* object = obj.Get();
    if (object == nullptr) {
        return nullptr;
    }
    T* found = object->GetComponent<T>();
    // A failed search stores an empty handle, so the next call searches again and finds a
    // component added in the meantime.
    cache = found;
    return found;
}

}  // namespace

EntityActor::EntityActor(std::int64_t uid) : EntityParent(uid) {
    IsUser = uid == UserData::GetInstance().Uid();
    // BulletTestUI sets Obj only after construction, so for such an actor ResetFight finds no body
    // here and the gravity scale waits for a later call.
    Reset();
}

std::int32_t EntityActor::Dir() const {
    // Only the reported direction is turned round; m_Dir keeps the received value, so the effect
    // ends with the buff.
    if (m_Buffs && m_Buffs->HasProperty(kReverseProperty)) {
        return -m_Dir;
    }
    return m_Dir;
}

void EntityActor::SetSkinId(std::int32_t id) {
    m_SkinId = id;
    if (const SkinData* row = Config().GetSkinDataByID(id)) {
        DeathEffect = row->Deathid();
        // The bonuses scale the InitBase values in place. A second call without a Reset builds on
        // the first: a bonus of 10 percent applied twice turns 100 into 110 and then 121.
        for (const auto& [ability, n] : row->AbilityDic()) {
            CountBaseProperty(ability, n);
        }
    }
    // Filled after the loop, because the loop can change the base hp.
    m_CurrentHp = MaxHp();
}

void EntityActor::SetShadowId(std::int32_t id) {
    m_ShadowId = id;
    // 0 means no shadow: nothing is scaled and ShadowEffect keeps its earlier value.
    if (id == 0) {
        return;
    }
    if (const SkinData* row = Config().GetSkinDataByID(id)) {
        ShadowEffect = row->Deathid();
        for (const auto& [ability, n] : row->AbilityDic()) {
            CountBaseProperty(ability, n);
        }
    }
}

void EntityActor::SetBulletId(std::int32_t id) {
    m_BulletId = id;
    if (const WeaponData* row = Config().GetWeaponDataByType(id)) {
        BulletRes = row->Bullet();
        BulletTex = row->Texture();
        // These are the Base values, not the InitBase copies; BulletSize() reads BaseRange and so
        // sees the new weapon at once.
        BaseDis = 1;
        BasePower = row->Hurt();
        BaseRange = row->Range();
        BombEffect = row->Effect();
    }
    ChangeBullet(0);
}

void EntityActor::SetSkillId(std::int32_t id) {
    m_SkillId = id;
    // Also sent for id 0, which Reset uses to take the skill away.
    EventsDispatcher::TriggerEvent(FightEvent::PickUpSkill);
}

void EntityActor::SetLevel(std::int32_t level) {
    m_Level = level;
    if (const LevelData* row = Config().GetLevelDataByLevel(level)) {
        MaxExp = row->Exp();
        Size = row->Size();
    }
    // Each call costs one point of speed percent, so five levels gained make -5. Reset sets
    // m_Level directly and thereby avoids both this cost and the event.
    AddSpeedPercent -= 1;
    EventsDispatcher::TriggerEvent(FightEvent::LevelUp, m_Uid);
}

void EntityActor::SetCurrentExp(std::int32_t exp) {
    m_CurrentExp = exp;
    if (exp >= MaxExp) {
        // The old threshold must be subtracted before SetLevel replaces MaxExp. With MaxExp 100,
        // an exp of 130 leaves 30 on the next level. One call raises at most one level, and at
        // kMaxLevel the subtraction still happens while the level stays.
        m_CurrentExp = exp - MaxExp;
        if (m_Level < kMaxLevel) {
            SetLevel(m_Level + 1);
        }
    }
    if (IsUser) {
        EventsDispatcher::TriggerEvent(FightEvent::RefreshExp);
    }
}

std::int32_t EntityActor::TotalExp() const {
    return m_CurrentExp + Config().GetExpByLevel(m_Level);
}

float EntityActor::BulletSize() const {
    // The bonus is added, not multiplied: a range of 2 with 100 percent gives 2.66.
    return static_cast<float>(BaseRange) + static_cast<float>(AddRangePercent) * 0.0066f;
}

BuffContainer& EntityActor::GetBuffContainer() {
    if (!m_Buffs) {
        // Made on first access. Dir and GetVelocity test m_Buffs directly instead, taking a
        // missing container as no buffs.
        m_Buffs = std::make_unique<BuffContainer>(this);
    }
    return *m_Buffs;
}

namespace {

// Creates the list on first use. Its weak entries keep no entity alive, so each has to be locked
// before use.
template <typename T>
std::vector<std::weak_ptr<T>>& Made(std::unique_ptr<std::vector<std::weak_ptr<T>>>& list) {
    if (!list) {
        list = std::make_unique<std::vector<std::weak_ptr<T>>>();
    }
    return *list;
}

}  // namespace

std::vector<std::weak_ptr<EntityActor>>& EntityActor::MonitorPlayers() {
    return Made(m_MonitorPlayers);
}
std::vector<std::weak_ptr<BulletEntity>>& EntityActor::MonitorBullets() {
    return Made(m_MonitorBullets);
}
std::vector<std::weak_ptr<TrapEntity>>& EntityActor::MonitorTraps() {
    return Made(m_MonitorTraps);
}

void EntityActor::Init() {
    // Reset alone keeps the current skin, weapon and shadow; here they go back to the defaults
    // first, because Reset reads these ids.
    m_SkinId = kDefaultSkin;
    m_BulletId = kDefaultWeapon;
    m_ShadowId = 0;
    Reset();
}

void EntityActor::Reset() {
    Velocity = {};
    // The keys are the ability ids that CountBaseProperty and AddProperty switch on.
    AddPoints = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    if (const AbilityData* hp = Config().GetAbilityDataByID(1)) {
        BaseMaxHp = hp->Init_value();
    }
    if (const AbilityData* speed = Config().GetAbilityDataByID(2)) {
        BaseSpeed = speed->Init_value();
    }
    // Read here although SetBulletId reads the same row below, because the InitBase copies are
    // taken in between and need this weapon's range and power.
    if (const WeaponData* weapon = Config().GetWeaponDataByType(m_BulletId)) {
        BaseDis = 1;
        BaseRange = weapon->Range();
        BasePower = weapon->Hurt();
    }
    m_Level = 0;
    if (const LevelData* level = Config().GetLevelDataByLevel(0)) {
        MaxExp = level->Exp();
        Size = level->Size();
    }
    m_CurrentExp = 0;
    KillNum = 0;
    m_Dir = 0;
    IsGround = false;
    // Copied after the Base values are loaded and before SetSkinId and SetShadowId scale the
    // copies; this is what keeps repeated resets from piling up bonuses.
    InitBaseHp = BaseMaxHp;
    InitBaseDef = BaseDef;
    InitBaseSpeed = BaseSpeed;
    InitBasePower = BasePower;
    InitBaseRange = BaseRange;
    InitBaseDis = BaseDis;
    AddHpPercent = AddDefPercent = AddSpeedPercent = AddPowerPercent = AddRangePercent = AddDisPercent = 0;
    AddHpValue = AddDefValue = AddSpeedValue = AddPowerValue = AddRangeValue = AddDisValue = 0;
    SetSkinId(m_SkinId);
    SetBulletId(m_BulletId);
    SetSkillId(0);
    SetShadowId(m_ShadowId);
    if (m_Buffs) {
        // Emptied rather than replaced, so references from GetBuffContainer stay valid.
        m_Buffs->ClearAll();
    }
    ResetFight();
}

void EntityActor::ResetFight() {
    if (engine::Rigidbody2D* body = Rigidbody()) {
        body->SetGravityScale(kGravityScale);
    }
}

void EntityActor::CountBaseProperty(std::int32_t id, std::int32_t n) {
    // Each step of n is worth 5 percent: n = 2 gives 110, which turns 200 into 220.
    const std::int32_t factor = 5 * n + 100;
    switch (id) {
        case 1:
            InitBaseHp = Percent(InitBaseHp, factor);
            break;
        case 2:
            InitBaseSpeed = Percent(InitBaseSpeed, factor);
            break;
        case 3:
            InitBasePower = Percent(InitBasePower, factor);
            break;
        case 4:
            InitBaseRange = Percent(InitBaseRange, factor);
            break;
        case 5:
            InitBaseDis = Percent(InitBaseDis, factor);
            break;
        case 6:
            InitBaseDef = Percent(InitBaseDef, factor);
            break;
        default:
            break;
    }
}

void EntityActor::SetAddPoint(std::int32_t id, std::int32_t n) {
    const auto point = AddPoints.find(id);
    // The limit is tested before adding: a stat at 9 still accepts points and one at 10 refuses
    // them. n itself is not limited, so single points end at 10.
    if (id < 1 || id > 6 || point == AddPoints.end() || point->second > 9) {
        return;
    }
    point->second += n;
    AddProperty(id, n);
}

void EntityActor::AddProperty(std::int32_t id, std::int32_t n) {
    const AbilityData* row = Config().GetAbilityDataByID(id);
    if (row == nullptr) {
        return;
    }
    const std::int32_t added = n * row->Add_value();
    switch (id) {
        case 1: {
            const std::int32_t oldMax = MaxHp();
            AddHpPercent += added;
            if (oldMax != 0) {
                // Keeps the share of hp when the maximum changes: 50 of 100 becomes 60 of 120. The
                // old maximum has to be read before the percentage is raised, and 0 is excluded as
                // a divisor.
                const float ratio = static_cast<float>(m_CurrentHp) / static_cast<float>(oldMax);
                SetCurrentHp(static_cast<std::int32_t>(ratio * static_cast<float>(MaxHp())));
            }
            break;
        }
        case 2:
            AddSpeedPercent += added;
            break;
        case 3:
            AddPowerPercent += added;
            break;
        case 4:
            AddRangePercent += added;
            break;
        case 5:
            AddDisPercent += added;
            break;
        case 6:
            AddDefPercent += added;
            break;
        default:
            break;
    }
}

std::int32_t EntityActor::GetAddPoints() const {
    std::int32_t sum = 0;
    for (const auto& entry : AddPoints) {
        sum += entry.second;
    }
    return sum;
}

bool EntityActor::CanSendMsg() const {
    // A robot is reported only by the client marked as main, so the others stay silent about it.
    return IsUser || (IsRobot && FightManager::GetInstance().IsMainClient);
}

bool EntityActor::CanSkill() const {
    const SData* row = Config().GetSkillDataByID(m_SkillId);
    // A skill whose Bomb is 0 works even while attacking is blocked; the others need IsCanAttack.
    // An id without a row cannot be used.
    return row != nullptr && (row->Bomb() == 0 || IsCanAttack);
}

void EntityActor::FlipX(std::int32_t dir) {
    if (dir == 0) {
        return;
    }
    if ((dir < 0 && FaceRight) || (dir > 0 && !FaceRight)) {
        FaceRight = !FaceRight;
        if (engine::SkeletonAnimator* skeleton = SkeletonAnimation()) {
            if (engine::Skeleton* figure = skeleton->GetSkeleton()) {
                // The figure is drawn facing right when not flipped. FaceRight changes even
                // without a skeleton, since the sprint direction depends on it.
                figure->SetFlipX(!FaceRight);
            }
        }
    }
}

engine::Vector2 EntityActor::GetVelocity(bool isjump) {
    if (IsSprint) {
        // Sprinting ignores direction input and movement blocks, and its vertical speed of 0 holds
        // off falling while it lasts.
        return {FaceRight ? kSprintSpeed : -kSprintSpeed, 0.0f};
    }
    float horizontal = 0.0f;
    if (IsCanMove) {
        const std::int32_t buff = m_Buffs ? m_Buffs->GetBuffValueByProperty(kSpeedProperty) : 0;
        const float speed =
            static_cast<float>(AddSpeedValue) +
            (static_cast<float>(InitBaseSpeed) + static_cast<float>(AddSpeedPercent * InitBaseSpeed) * 0.01f);
        // Example: a base speed of 100 with 10 percent added gives 110; facing direction 1 without
        // a speed buff this is 550, then 55000, then 550, then 5.5. Regrouping the steps can
        // change the float rounding.
        horizontal = static_cast<float>(Dir() * 5) * speed;
        horizontal = horizontal * static_cast<float>(buff + 100);
        horizontal = horizontal * 0.01f;
        horizontal = horizontal * 0.01f;
    }
    float vertical = 0.0f;
    if (isjump && IsGround) {
        vertical = kJumpSpeed;
    } else if (engine::Rigidbody2D* body = Rigidbody()) {
        // Passes the current vertical speed back, because Update overwrites the whole velocity and
        // would otherwise cancel gravity.
        vertical = body->Velocity().y;
    }
    return {horizontal, vertical};
}

void EntityActor::Place(engine::Vector2 pos) {
    // Recorded even when there is no scene object to move.
    Pos = pos;
    if (engine::GameObject* object = Obj.Get()) {
        object->GetTransform().SetPosition({pos.x, pos.y, 0.0f});
    }
}

void EntityActor::Update(std::int32_t delta) {
    engine::GameObject* object = Obj.Get();
    if (object == nullptr) {
        return;
    }
    // Cleared each step, so a jump lasts only for the step whose action carries the bit.
    IsJump = false;
    ApplyAction();

    AIUpdate(delta);
    BuffContainer& buffs = GetBuffContainer();
    buffs.Update(delta);
    // Read after the buffs have advanced, so the flags reflect their state in this step. CanSkill
    // comes last because it reads IsCanAttack.
    IsSprint = buffs.HasBuff(kSprintBuff);
    IsDizz = buffs.HasProperty(kDizzyProperty) || buffs.HasProperty(kFrozenProperty);
    IsCanMove = IsCanAttack = !IsAttackAni && !IsDizz && !IsSprint;
    IsCanSkill = CanSkill();

    engine::Transform& transform = object->GetTransform();
    const engine::Vector3 scale = transform.LocalScale();
    // Size is a percentage: 120 gives a scale of 1.2. The depth scale is left alone.
    const float size = static_cast<float>(Size) * 0.01f;
    transform.SetLocalScale({size, size, scale.z});
    const std::int32_t direction = Dir();
    FlipX(direction);
    if (engine::Rigidbody2D* body = Rigidbody()) {
        body->SetVelocity(GetVelocity(IsJump));
    }
    engine::Animator* animator = GetAnimator();
    if (animator != nullptr && animator->IsInitialized()) {
        animator->SetBool("IsGround", IsGround);
        animator->SetBool("Run", direction != 0 && IsCanMove);
        animator->SetBool("Jump", IsJump);
        animator->SetBool("Attack", IsAttackAni);
    }
}

void EntityActor::ApplyAction() {
    const SyncData& sync = SyncData::Instance();
    if (sync.GameFrame != 0) {
        return;  // the key frame's actions are applied once, in the step that took it
    }
    const UdpSprotoType::PlayerAction* action = sync.GetSyncFrameByUid(m_Uid);
    if (action == nullptr) {
        return;
    }
    // The direction arrives in hundredths and is cut towards 0: -100 gives -1, 50 gives 0.
    m_Dir = static_cast<std::int32_t>(action->dir() / 100);

    const auto& pos = action->pos();
    const engine::Transform& transform = Obj.Get()->GetTransform();
    const auto wirePos = [&pos] {
        // Positions are hundredths too: 1250 becomes 12.5.
        return engine::Vector2(static_cast<float>(pos->x()) / 100.0f, static_cast<float>(pos->y()) / 100.0f);
    };
    // An x of exactly 0 counts as not sent.
    const bool hasX = pos && pos->HasX() && pos->x() != 0;
    if (IsFirst && transform.Position().y <= 0.0f && hasX) {
        IsFirst = false;
        Place(wirePos());
    }
    // Actors this client speaks for keep their local position; others are moved to the received
    // one while on the ground. An actor at or below height 0 is placed in either case, even if x
    // is 0.
    if (pos && ((hasX && !IsUser && !CanSendMsg() && IsGround) || transform.Position().y <= 0.0f)) {
        Place(wirePos());
    }

    const std::int64_t bits = action->actions();
    IsJump = (bits & kJumpBit) != 0;
    if ((bits & kAttackBit) != 0) {
        FireBullet(m_BulletId, nullptr, 0);
    }
    IsSkill = (bits & kSkillBit) != 0;
    if (IsSkill) {
        DoSkill(static_cast<std::int32_t>(action->itemid()));
    }
    if ((bits & kHpBit) != 0) {
        HpChange(static_cast<std::int32_t>(action->hp()));
        // Hp at 0 without the death bit is not yet a death: the client speaking for the actor
        // reports where it stands, and the death steps below wait for the bit.
        if (m_CurrentHp == 0 && (bits & kDeathBit) == 0 && CanSendMsg()) {
            const engine::Vector3 at = Obj.Get()->GetTransform().Position();
            if (IsRobot) {
                AICommitPos({at.x, at.y}, 0);
            } else {
                FightRequest::CommitPos({at.x, at.y}, 0);
            }
        }
    }
    if ((bits & kDeathBit) != 0) {
        FightManager::GetInstance().RefreshDrop(action->dropitem().get(), action->pos().get());
        UIManager::GetInstance().HideActorInfoUI(m_Uid);
        if (FightData* fight = FightManager::GetInstance().FightInfo()) {
            // The killer may be absent from the table, in which case no kill is counted.
            if (EntityActor* killer = fight->ActorEntityDic().Find(action->killer())) {
                ++killer->KillNum;
            }
        }
        OnDeath(action->killer(), static_cast<std::int32_t>(action->coin()));
        // Sent after OnDeath, so listeners run once that call is done.
        EventsDispatcher::TriggerEvent(FightEvent::Death, m_Uid);
    }
    if ((bits & kPickUpBit) != 0 && action->pickup()) {
        for (const auto& resource : *action->pickup()) {
            // An item id marks a skill box, which replaces the current skill; an entry without one
            // is a plain resource.
            if (resource && resource->HasItemid()) {
                SetSkillId(static_cast<std::int32_t>(resource->itemid()));
                FightManager::GetInstance().PickUpSkillBox(static_cast<std::int32_t>(resource->id()));
            } else if (resource) {
                PickUpRes(static_cast<std::int32_t>(resource->id()));
            }
        }
    }
    // The local user's own points are not added from the frame.
    if ((bits & kAbilityBit) != 0 && !IsUser) {
        SetAddPoint(static_cast<std::int32_t>(action->ability()), 1);
    }
    Displacement(static_cast<std::int32_t>(action->displacement()));
    if (action->addbuff()) {
        for (std::int64_t id : *action->addbuff()) {
            GetBuffContainer().AddBuff(static_cast<std::int32_t>(id), std::int64_t{0});
        }
    }
}

void EntityActor::HpChange(std::int32_t hp) {
    if (hp == m_CurrentHp || !Obj) {
        return;
    }
    const std::int32_t old = m_CurrentHp;
    SetCurrentHp(hp);
    // Carries the difference, not the new hp: 80 to 65 sends -15. Equal values return early, so no
    // change of 0 is sent.
    EventsDispatcher::TriggerEvent(FightEvent::WindBlood, m_Uid, hp - old);
}

void EntityActor::GameOver() {
    if (engine::Rigidbody2D* body = Rigidbody()) {
        body->SetVelocity({0.0f, 0.0f});
    }
    if (engine::Animator* animator = GetAnimator(); animator != nullptr && animator->IsInitialized()) {
        // Shows the actor standing still even if the match ends in mid-air.
        animator->SetBool("IsGround", true);
        animator->SetBool("Run", false);
    }
}

void EntityActor::Clear() {
    m_Cleared = true;
    m_Rigidbody.Reset();
    m_Skeleton.Reset();
    m_Animator.Reset();
    if (m_Buffs) {
        // Buffs are cleared while the object still exists. Obj is emptied at the end, after which
        // Update returns at once.
        m_Buffs->ClearAll();
    }
    if (engine::GameObject* object = Obj.Get()) {
        engine::Object::Destroy(object);
    }
    Obj.Reset();
}

engine::Rigidbody2D* EntityActor::Rigidbody() {
    // Null without an object or without the component, so callers have to check the result.
    return Cached(m_Rigidbody, Obj);
}

engine::SkeletonAnimator* EntityActor::SkeletonAnimation() {
    return Cached(m_Skeleton, Obj);
}

engine::Animator* EntityActor::GetAnimator() {
    return Cached(m_Animator, Obj);
}
