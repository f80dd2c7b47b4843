/*
 * Keeps a battle's bullets from the shot until their objects return to the pool. AddBullet picks
 * the kind of record and requests an object; the pool's callback leads to Launch, which copies the
 * template's values into the record, sets the object moving and lists the bullet. From then on
 * Update ages the listed records by frame time and ends those whose time is up, while a contact
 * can end one earlier through Remove. The callback reaches the container only through a weak
 * reference to m_Self, so replacing m_Self in ClearAll cuts off loads still under way.
 */
#include "battle/BulletContainer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "data/GameConfigManager.h"
#include "data/WeaponData.h"

namespace {

// The bullet leaves this high above the given position (world units).
constexpr float kMuzzleHeight = 1.0f;
// Seconds during which a bullet passes through its own shooter.
constexpr float kShooterProtection = 1.0f;

// The skill is tested first, so 707 fired with a skill is a SkillBullet and never hops; only 707
// with skillid 0 becomes a SwingFrogBullet.
std::shared_ptr<BulletEntity> MakeKind(std::int32_t staticid, std::int32_t skillid) {
    if (skillid != 0) {
        return std::make_shared<SkillBullet>();
    }
    if (staticid == SwingFrogBullet::kBulletId) {
        return std::make_shared<SwingFrogBullet>();
    }
    return std::make_shared<NormalBullet>();
}

// Fractions of a millisecond are cut off, not rounded: 2.5 s gives 2500, 0.0019 s gives 1.
std::int64_t Millis(float seconds) {
    return static_cast<std::int64_t>(seconds * 1000.0f);
}

}  // namespace

BulletContainer::BulletContainer() : m_Self(std::make_shared<BulletContainer*>(this)) {}

BulletContainer::~BulletContainer() = default;

void BulletContainer::AddBullet(std::int32_t staticid, engine::Vector2 pos,
                                const std::shared_ptr<EntityActor>& player, bool isright,
                                std::int32_t skillid) {
    const WeaponData* weapon = GameConfigManager::GetInstance().GetWeaponDataByType(staticid);
    if (weapon == nullptr) {
        engine::Log::Warning(fmt::format("bullet {}: no weapon row, no bullet", staticid));
        return;
    }
    std::shared_ptr<BulletEntity> bullet = MakeKind(staticid, skillid);
    bullet->Player = player;
    bullet->StaticId = staticid;
    bullet->LifeTime = BulletEntity::kDefaultLifeTime;
    // The callback owns the record and, through it, the shooter, so both last until the object
    // arrives; the container is held only weakly and may go first.
    std::weak_ptr<BulletContainer*> self = m_Self;
    FightManager::GetInstance().BulletPool().GetObject(
        staticid, "Prefabs/Bomb/" + weapon->Bullet() + ".prefab",
        [self, bullet, pos, isright, skillid](engine::GameObject* object) {
            const std::shared_ptr<BulletContainer*> container = self.lock();
            if (!container) {
                engine::Object::Destroy(object);  // the battle ended while the bullet loaded
                return;
            }
            (*container)->Launch(bullet, *object, pos, isright, skillid);
        });
}

void BulletContainer::Launch(const std::shared_ptr<BulletEntity>& bullet, engine::GameObject& object,
                             engine::Vector2 pos, bool isright, std::int32_t skillid) {
    FightManager& manager = FightManager::GetInstance();
    bullet->Obj = &object;
    bullet->Id = object.InstanceId();
    engine::Transform& transform = object.GetTransform();
    // The parent is set first: scale and angles below are local values and have to apply relative
    // to the bomb layer.
    transform.SetParent(&manager.GetBombLayer()->GetTransform());
    transform.SetPosition({pos.x, pos.y + kMuzzleHeight, 0.0f});
    const float size = bullet->Player ? bullet->Player->BulletSize() : 1.0f;
    transform.SetLocalScale({size, size, 1.0f});

    EntityActor* shooter = bullet->Player.get();
    engine::GameObject* shooterObject = shooter ? shooter->Obj.Get() : nullptr;
    auto* own = object.GetComponentInChildren<engine::Collider2D>(true);
    auto* theirs = shooterObject ? shooterObject->GetComponent<engine::Collider2D>() : nullptr;
    if (own != nullptr && theirs != nullptr) {
        engine::Physics2D::IgnoreCollision(*own, *theirs, true);
        // The timer holds references, not pointers, because either collider may be destroyed
        // within the second; the collision is restored only if both still exist.
        manager.TimerOne().Add(kShooterProtection, [a = engine::Ref<engine::Collider2D>(own),
                                                    b = engine::Ref<engine::Collider2D>(theirs)] {
            engine::Collider2D* first = a.Get();
            engine::Collider2D* second = b.Get();
            if (first != nullptr && second != nullptr) {
                engine::Physics2D::IgnoreCollision(*first, *second, false);
            }
        });
    }

    // Only bullet 757 with a skill stays unturned; 757 with skillid 0 is turned like the others.
    // The half turn about y mirrors the bullet for a shot to the left.
    const bool turned = !(skillid != 0 && bullet->StaticId == SkillBullet::kUnturnedBullet);
    if (turned) {
        transform.SetLocalEulerAngles({0.0f, isright ? 0.0f : 180.0f, 0.0f});
    }

    // Dis stretches the flight sideways only: a template speed of {8, 4} with Dis 1.5, fired left,
    // gives {-12, 4}.
    const float dis = shooter ? shooter->Dis() : 1.0f;
    const float sign = isright ? 1.0f : -1.0f;
    engine::Rigidbody2D* body = nullptr;
    // The record's kind, not the template, decides which controller is used. A missing one is
    // added with its default values, for example 4 s of life for the frog.
    if (auto* frog = dynamic_cast<SwingFrogBullet*>(bullet.get())) {
        auto* controller = object.GetComponent<SwingFrogController>();
        if (controller == nullptr) {
            controller = object.AddComponent<SwingFrogController>();
        }
        bullet->LifeTime = Millis(controller->LifeTime);
        bullet->Speed = {sign * controller->Speed.x * dis, controller->Speed.y};
        body = controller->Body();
        // This replaces the link left by an earlier use of the pooled object, so contacts from now
        // on reach the new record.
        controller->Entity = std::static_pointer_cast<SwingFrogBullet>(bullet);
        frog->IsRight = isright;
        frog->StopTime = static_cast<std::int32_t>(controller->StopTime * 1000.0f);
        frog->JumpSpeed = controller->JumpSpeed;
        frog->JumpTimes = 0;
        frog->IsGround = false;
        frog->GroundTime = 0;
    } else {
        auto* controller = object.GetComponent<BombController>();
        if (controller == nullptr) {
            // Skill bullets may use a template without one; a plain one gets it too rather than
            // flying without an end.
            controller = object.AddComponent<BombController>();
        }
        bullet->LifeTime = Millis(controller->LifeTime);
        bullet->Speed = {sign * controller->Speed.x * dis, controller->Speed.y};
        body = controller->Body();
        controller->Entity = bullet;
        if (auto* skill = dynamic_cast<SkillBullet*>(bullet.get())) {
            skill->SkillId = skillid;
        }
    }
    // Without a rigid body the bullet gets no velocity but still joins the list, so its life time
    // ends it.
    if (body != nullptr) {
        body->SetVelocity(bullet->Speed);
    } else {
        engine::Log::Warning(fmt::format("bullet {}: its template has no rigid body", bullet->StaticId));
    }
    m_BulletDic.emplace_back(bullet->Id, bullet);
}

void BulletContainer::Update(std::int32_t deltaMs) {
    if (deltaMs < 0) {
        deltaMs = 0;
    }
    m_ElapsedMs += deltaMs;
    for (std::size_t i = 0; i < m_BulletDic.size(); ++i) {  // counted again before every pass
        // The copy keeps the record alive even if a call below changes the list and moves or
        // erases its entry.
        const std::shared_ptr<BulletEntity> bullet = m_BulletDic[i].second;
        bullet->AliveTime += deltaMs;
        // With a life of 2500 and frames of 16 ms, the bullet still gets its Update at 2496 and
        // explodes instead at 2512.
        if (bullet->AliveTime < bullet->LifeTime) {
            bullet->Update(deltaMs);
        } else {
            bullet->Boom();
            // Removal waits for the end of the loop: erasing here would shift the next bullet into
            // slot i, and the pass would skip it.
            m_RemoveList.push_back(bullet->Id);
        }
    }
    for (std::int32_t id : m_RemoveList) {
        Remove(id);
    }
    m_RemoveList.clear();
}

// Does not explode the bullet; a caller that wants the blast calls Boom first. The local copy
// keeps the record usable after its entry is erased.
void BulletContainer::Remove(std::int32_t id) {
    const auto found = std::find_if(m_BulletDic.begin(), m_BulletDic.end(),
                                    [id](const Entry& entry) { return entry.first == id; });
    if (found == m_BulletDic.end()) {
        return;
    }
    const std::shared_ptr<BulletEntity> bullet = found->second;
    m_BulletDic.erase(found);
    if (engine::GameObject* object = bullet->Obj.Get()) {
        FightManager::GetInstance().BulletPool().SetObjectDead(bullet->StaticId, object);
    }
}

// The pointer is borrowed: it does not keep the record alive once the bullet has been removed.
BulletEntity* BulletContainer::Find(std::int32_t id) const {
    for (const auto& [key, bullet] : m_BulletDic) {
        if (key == id) {
            return bullet.get();
        }
    }
    return nullptr;
}

// Bullets dropped here neither explode nor report. Each Remove finds the last entry's id and so
// erases one entry, which guarantees that the loop ends.
void BulletContainer::ClearAll() {
    while (!m_BulletDic.empty()) {
        Remove(m_BulletDic.back().first);
    }
    m_RemoveList.clear();
    m_ElapsedMs = 0;
    m_Self = std::make_shared<BulletContainer*>(this);  // loads still under way find the old one gone
}
