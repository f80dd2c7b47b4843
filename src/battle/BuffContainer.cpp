/*
 * Keeps the buffs of one actor in a list ordered from the oldest to the most recently added or
 * refreshed, and answers property queries from it. Adding a buff may request visual objects from
 * the skill pool, which can arrive later, so each callback checks that container, actor and buff
 * still exist and otherwise gives the object back. Update ages the buffs, and every removal of a
 * single buff goes through Remove, which also returns its visuals.
 */
#include "battle/BuffContainer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "data/BuffData.h"
#include "data/GameConfigManager.h"
#include "net/FightRequest.h"
#include "net/protocol/UdpSprotoType.h"
#include "ui/UIManager.h"

namespace {

// Each name serves as pool key, prefab file name and object name. Remove finds the objects again
// by that name, so the three must stay the same.
const std::string kInkName = "mozhi";
const std::string kSprintLineName = "speed_line";

std::string LookPath(const std::string& name) {
    return "Prefabs/effects/props_effects/" + name + ".prefab";
}

PoolManager<std::string>& Pool() {
    return FightManager::GetInstance().SkillPool();
}

// Back to the skill pool under key, when the object still exists.
void GiveBack(const std::string& key, engine::GameObject* obj) {
    // The object may have been destroyed together with the parent it was attached to, and then
    // there is nothing to return.
    if (obj != nullptr && !PoolManager<std::string>::IsDestroyed(obj)) {
        Pool().SetObjectDead(key, obj);
    }
}

}  // namespace

// A plain buff does nothing on contact; InfectBuff overrides this.
void GameBuff::Trigger(EntityActor& /*target*/) {}

void InfectBuff::Trigger(EntityActor& target) {
    // The carrier is the one reported as hitting, so without it no hit can be made.
    if (Player == nullptr) {
        return;
    }
    if (target.GetBuffContainer().ExistsBuffProperty(BuffContainer::kImmuneProperty)) {
        return;
    }
    engine::GameObject* object = target.Obj.Get();
    // A target without a scene object is reported at the origin.
    const engine::Vector3 at = object != nullptr ? object->GetTransform().Position() : engine::Vector3{};
    auto list = std::make_shared<platform::sproto::RecordList<UdpSprotoType::Upos>>();
    auto upos = std::make_shared<UdpSprotoType::Upos>();
    upos->SetUid(target.Uid());
    upos->SetX(FightRequest::ToWire(at.x));
    upos->SetY(FightRequest::ToWire(at.y));
    list->push_back(upos);
    // A robot carrier reports through its own AIHit; any other carrier sends the hit request
    // directly. The list has one entry, the target, in both cases.
    if (Player->IsRobot) {
        Player->AIHit(AttackType::Infect, list, 0, 0);
        return;
    }
    FightRequest::SendHit(AttackType::Infect, list, 0, 0);
}

BuffContainer::BuffContainer(EntityActor* owner)
    : m_Player(owner), m_Life(std::make_shared<BuffContainer*>(this)) {}

BuffContainer::~BuffContainer() = default;

GameBuff* BuffContainer::Find(std::int32_t id) const {
    for (const auto& buff : m_BuffList) {
        if (buff->Id == id) {
            return buff.get();
        }
    }
    return nullptr;
}

void BuffContainer::AddBuff(std::int32_t id, std::int64_t alivetime) {
    if (GameBuff* held = Find(id)) {
        const auto at = std::find_if(m_BuffList.begin(), m_BuffList.end(),
                                     [held](const auto& buff) { return buff.get() == held; });
        // A refresh moves the buff to the end and keeps its object, look and serial: adding A to
        // [A, B, C] gives [B, C, A]. The order matters because GetBuffValueByProperty lets the
        // last entry win for most types.
        std::rotate(at, at + 1, m_BuffList.end());
        held->AliveTime = static_cast<std::int32_t>(alivetime);
        return;
    }
    const BuffData* row = GameConfigManager::GetInstance().GetBuffDataByID(id);
    if (row == nullptr) {
        engine::Log::Warning(fmt::format("buff {} has no table row, not added", id));
        return;
    }
    std::unique_ptr<GameBuff> buff = row->Infection() != 0
                                         ? std::unique_ptr<GameBuff>(std::make_unique<InfectBuff>())
                                         : std::make_unique<GameBuff>();
    buff->Id = id;
    // AliveTime counts up towards LifeTime. A row time of 5 gives 5000, so a buff added with an
    // alivetime of 2000 has 3000 left.
    buff->LifeTime = row->Time() * 1000;
    buff->AliveTime = static_cast<std::int32_t>(alivetime);
    buff->List = row->Property();
    buff->Player = m_Player;
    buff->Positive = row->Positive();
    buff->Infection = row->Infection();
    buff->Effect = row->Effect();
    // Identifies this one instance. The id would not do, as a buff can be removed and added again
    // under the same id while the first look is still loading.
    buff->Serial = m_NextSerial++;
    // Stays valid after the move, because the list takes over the pointer and the buff itself does
    // not change its address.
    GameBuff& added = *buff;
    m_BuffList.push_back(std::move(buff));
    if (!added.Effect.empty()) {
        LoadLook(added);
    }
    if (m_Player != nullptr && m_Player->IsUser) {
        if (id == kSprintBuff) {
            // Applies only when the look has already been delivered by LoadLook above.
            if (GameBuff* sprint = Find(id); sprint != nullptr && sprint->Obj) {
                engine::GameObject* owner = m_Player->Obj.Get();
                const engine::Vector3 p =
                    owner != nullptr ? owner->GetTransform().Position() : engine::Vector3{};
                engine::Transform& look = sprint->Obj.Get()->GetTransform();
                // Facing left turns the look half round its vertical axis. It also sits 0.2 ahead
                // of the actor: at x = 3.0 that is 3.2 facing right and 2.8 facing left.
                look.SetLocalEulerAngles(m_Player->FaceRight ? engine::Vector3{0, 0, 0}
                                                             : engine::Vector3{0, 180, 0});
                look.SetPosition({m_Player->FaceRight ? p.x + 0.2f : p.x - 0.2f, p.y, 0.0f});
            }
            LoadSprintLines();
        } else if (id == kInkBuff) {
            LoadInk();
        }
    }
}

void BuffContainer::AddBuff(std::int32_t id, std::vector<PropertyData> properties) {
    // Unlike the table version, this one replaces a held buff, because the new properties may
    // differ. It needs no table row and requests no look.
    if (GameBuff* held = Find(id)) {
        Remove(held);
    }
    auto buff = std::make_unique<GameBuff>();
    buff->Id = id;
    // The largest possible lifetime, so in practice the buff stays until something removes it.
    buff->LifeTime = INT32_MAX;
    buff->List = std::move(properties);
    buff->Player = m_Player;
    buff->Serial = m_NextSerial++;
    m_BuffList.push_back(std::move(buff));
}

void BuffContainer::LoadLook(GameBuff& buff) {
    const std::string name = buff.Effect;
    const std::uint64_t serial = buff.Serial;
    std::weak_ptr<BuffContainer*> life = m_Life;
    Pool().GetObject(name, LookPath(name), [life, name, serial](engine::GameObject* obj) {
        const auto alive = life.lock();
        BuffContainer* self = alive ? *alive : nullptr;
        GameBuff* owner = nullptr;
        if (self != nullptr) {
            for (const auto& held : self->m_BuffList) {
                // Looks for the instance that asked. A buff added again under the same id has
                // another serial and gets its own look.
                if (held->Serial == serial) {
                    owner = held.get();
                }
            }
        }
        engine::GameObject* ownerObj =
            (self != nullptr && self->m_Player != nullptr) ? self->m_Player->Obj.Get() : nullptr;
        if (owner == nullptr || ownerObj == nullptr) {
            GiveBack(name, obj);  // the buff, its owner or the owner's object is gone
            return;
        }
        owner->Obj = obj;
        // Remove uses the object's name as the pool key, so it must be the key the object was
        // taken with.
        obj->SetName(name);
        obj->GetTransform().SetParent(&ownerObj->GetTransform());
        obj->GetTransform().SetPosition(ownerObj->GetTransform().Position());
        obj->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    });
}

void BuffContainer::LoadSprintLines() {
    std::weak_ptr<BuffContainer*> life = m_Life;
    Pool().GetObject(kSprintLineName, LookPath(kSprintLineName), [life](engine::GameObject* obj) {
        const auto alive = life.lock();
        BuffContainer* self = alive ? *alive : nullptr;
        engine::GameObject* ownerObj =
            (self != nullptr && self->m_Player != nullptr) ? self->m_Player->Obj.Get() : nullptr;
        // The lines are not stored in the buff, so the check goes by id, and Remove later finds
        // them as a child of the actor's object.
        if (ownerObj == nullptr || !self->ExistBuff(kSprintBuff)) {
            GiveBack(kSprintLineName, obj);
            return;
        }
        obj->GetTransform().SetParent(&ownerObj->GetTransform());
        obj->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        obj->SetName(kSprintLineName);
        obj->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    });
}

// Waits twice, first for the pooled object and then for the actor's info panel. The buff can end
// during either wait, so both callbacks test it.
void BuffContainer::LoadInk() {
    std::weak_ptr<BuffContainer*> life = m_Life;
    Pool().GetObject(kInkName, LookPath(kInkName), [life](engine::GameObject* obj) {
        const auto alive = life.lock();
        BuffContainer* self = alive ? *alive : nullptr;
        if (self == nullptr || self->m_Player == nullptr || !self->m_Player->Obj ||
            !self->ExistBuff(kInkBuff)) {
            GiveBack(kInkName, obj);
            return;
        }
        obj->SetName(kInkName);
        engine::Ref<engine::GameObject> ink = obj;
        const std::int64_t uid = self->m_Player->Uid();
        UIManager::GetInstance().GetActorInfoPanel(uid, [life, ink](engine::GameObject* panel) {
            const auto still = life.lock();
            BuffContainer* container = still ? *still : nullptr;
            engine::GameObject* look = ink.Get();
            // Destroyed while waiting for the panel, so there is nothing to attach or return.
            if (look == nullptr) {
                return;
            }
            if (container == nullptr || container->m_Player == nullptr || !container->m_Player->Obj ||
                panel == nullptr || !container->ExistBuff(kInkBuff)) {
                GiveBack(kInkName, look);
                return;
            }
            look->GetTransform().SetParent(&panel->GetTransform());
            look->GetTransform().SetLocalPosition({0.0f, 0.0f, -1.0f});
            look->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        });
    });
}

void BuffContainer::Update(std::int32_t delta) {
    m_RemoveList.clear();
    for (const auto& buff : m_BuffList) {
        buff->AliveTime += delta;
        // Reaching the lifetime exactly counts as expired: at 4990 of 5000, a delta of 10 is
        // enough.
        if (buff->AliveTime >= buff->LifeTime) {
            m_RemoveList.push_back(buff.get());
        }
    }
    // Expired buffs are collected first and removed afterwards, because Remove erases from
    // m_BuffList and would break the loop above.
    const std::vector<GameBuff*> expired = m_RemoveList;
    for (GameBuff* buff : expired) {
        Remove(buff);
    }
}

void BuffContainer::Remove(GameBuff* buff) {
    if (buff == nullptr) {
        return;
    }
    // Compares addresses without reading through the pointer, so a buff that has already left the
    // list is ignored.
    const auto at = std::find_if(m_BuffList.begin(), m_BuffList.end(),
                                 [buff](const auto& held) { return held.get() == buff; });
    if (at == m_BuffList.end()) {
        return;
    }
    if (engine::GameObject* look = buff->Obj.Get()) {
        GiveBack(look->Name(), look);
    }
    // Mirrors AddBuff, which loads ink and sprint lines for the user's own actor only.
    if (m_Player != nullptr && m_Player->IsUser) {
        if (buff->Id == kInkBuff) {
            // Captures nothing, so it still works if the panel arrives after this container is
            // gone; the ink is found by name under the panel.
            UIManager::GetInstance().GetActorInfoPanel(m_Player->Uid(), [](engine::GameObject* panel) {
                if (panel == nullptr) {
                    return;
                }
                if (engine::Transform* ink = panel->GetTransform().Find(kInkName)) {
                    GiveBack(kInkName, &ink->GetGameObject());
                }
            });
        } else if (buff->Id == kSprintBuff) {
            if (engine::GameObject* owner = m_Player->Obj.Get()) {
                if (engine::Transform* lines = owner->GetTransform().Find(kSprintLineName)) {
                    GiveBack(kSprintLineName, &lines->GetGameObject());
                }
            }
        }
    }
    // Destroys the buff, so it comes after the last read of it. Pointers to it kept elsewhere are
    // invalid from here on.
    m_BuffList.erase(at);
}

void BuffContainer::RemoveDebuff() {
    std::vector<GameBuff*> debuffs;
    for (const auto& buff : m_BuffList) {
        // Positive equal to 0 marks a debuff. They are gathered first for the same reason as in
        // Update.
        if (buff->Positive == 0) {
            debuffs.push_back(buff.get());
        }
    }
    for (GameBuff* buff : debuffs) {
        Remove(buff);
    }
}

void BuffContainer::ClearAll() {
    std::vector<GameBuff*> all;
    for (const auto& buff : m_BuffList) {
        all.push_back(buff.get());
    }
    // Removing them one by one returns their visuals to the pool, which clearing the list alone
    // would not do.
    for (GameBuff* buff : all) {
        Remove(buff);
    }
    m_BuffList.clear();
}

bool BuffContainer::ExistBuff(std::int32_t id) const {
    return Find(id) != nullptr;
}

bool BuffContainer::ExistsBuffProperty(std::int32_t type) const {
    return ExistsBuffProperty(std::vector<std::int32_t>{type});
}

bool BuffContainer::ExistsBuffProperty(const std::vector<std::int32_t>& types) const {
    for (const auto& buff : m_BuffList) {
        for (const PropertyData& property : buff->List) {
            // One matching property is enough; an empty list of types gives false.
            if (std::find(types.begin(), types.end(), property.Type()) != types.end()) {
                return true;
            }
        }
    }
    return false;
}

std::int32_t BuffContainer::GetBuffValueByProperty(std::int32_t type) const {
    std::int32_t value = 0;
    for (const auto& buff : m_BuffList) {
        for (const PropertyData& property : buff->List) {
            if (property.Type() == type) {
                // Type 1 adds up over all buffs, other types take the last value in list order.
                // Values 10 and then 5 give 15 for type 1 and 5 for any other; with no match the
                // result is 0.
                value = type == 1 ? value + property.Value() : property.Value();
            }
        }
    }
    return value;
}

std::vector<GameBuff*> BuffContainer::GetInfect() const {
    // The list still owns these buffs, so the pointers hold only until the buff is removed.
    std::vector<GameBuff*> infect;
    for (const auto& buff : m_BuffList) {
        if (buff->Infection != 0) {
            infect.push_back(buff.get());
        }
    }
    return infect;
}
