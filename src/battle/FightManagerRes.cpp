// FightManager's map items: map resources, drops and item boxes, the drop places, and the helpers
// that hand short-lived effects back to their pools.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"

#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "data/GameConfigManager.h"
#include "data/ItemData.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"
#include "net/protocol/UdpSprotoType.h"

namespace {

constexpr std::int32_t kResourceItem = 3;  // experience pick-ups show at twice their size
constexpr std::int32_t kFirstBox = 2001;
constexpr std::int32_t kLastBox = 2010;
constexpr float kDropRadius = 0.1f;  // a drop place is free when this circle touches no ground
const std::string kBoxPath = "Prefabs/Props/props_box.prefab";

// An id without a table row gives 0, which differs from kResourceItem, so CreateRes leaves such an
// item at its normal scale.
std::int32_t ItemKind(std::int32_t staticId) {
    const ItemData* row = GameConfigManager::GetInstance().GetItemDataByID(staticId);
    return row != nullptr ? row->Type() : 0;
}

}  // namespace

void FightManager::ShowRes(const std::shared_ptr<ResEntity>& entity) {
    if (!m_FightInfo || !entity) {
        return;
    }
    // A resource with the same id is replaced, not kept beside the new one. Its object goes back
    // to the pool, and ReturnRes marks it Gone in case that object is still loading.
    if (const std::shared_ptr<ResEntity> old = m_FightInfo->TakeRes(entity->Id)) {
        ReturnRes(*old);
    }
    // The entity has to be stored before CreateRes, whose callback holds only a weak pointer. The
    // entry here keeps the entity alive until its object arrives.
    m_FightInfo->ResDic()[entity->Id] = entity;
    CreateRes(entity, ItemKind(entity->StaticId));
}

void FightManager::UpdateSource(const platform::sproto::RecordList<UdpSprotoType::Resource>* list) {
    if (list == nullptr || !m_FightInfo) {
        return;
    }
    const std::vector<engine::Vector2>& points = SceneData::GetInstance().ResPoints;
    for (const auto& resource : *list) {
        if (!resource) {
            continue;
        }
        const std::int64_t id = resource->id();
        // Ids count from 1 while the points count from 0: with 40 points, id 1 uses points[0], id
        // 40 uses points[39] and id 41 is skipped. The test is made on the 64-bit value, before
        // the id is narrowed.
        if (id < 1 || static_cast<std::size_t>(id) > points.size()) {
            engine::Log::Warning(
                fmt::format("map resource {} has no resource point on this map, not shown", id));
            continue;
        }
        auto entity = std::make_shared<ResEntity>();
        entity->Id = static_cast<std::int32_t>(id);
        entity->StaticId = static_cast<std::int32_t>(resource->itemid());
        entity->Pos = points[static_cast<std::size_t>(id - 1)];
        ShowRes(entity);
    }
}

void FightManager::RefreshDrop(const platform::sproto::RecordList<UdpSprotoType::Resource>* list,
                               const UdpSprotoType::Pos* pos) {
    if (list == nullptr || list->empty() || !m_FightInfo) {
        return;
    }
    // Positions arrive in hundredths of a world unit, so an x of 250 becomes 2.5. Without a
    // position the drop is centred on the origin.
    const engine::Vector2 centre = pos != nullptr ? engine::Vector2{static_cast<float>(pos->x()) / 100.0f,
                                                                    static_cast<float>(pos->y()) / 100.0f}
                                                  : engine::Vector2{};
    // One place is asked for per list entry, including entries the loop will skip. The answer can
    // still be shorter, because places touching the ground are left out.
    const std::vector<engine::Vector3> places =
        GetDropPos(centre.x, centre.y, static_cast<std::int32_t>(list->size()));
    std::size_t k = 0;
    for (const auto& resource : *list) {
        // A resource already on the map stays where it is, whereas ShowRes would replace it.
        // Skipped entries do not advance k, so they use up no place.
        if (!resource || m_FightInfo->FindRes(static_cast<std::int32_t>(resource->id())) != nullptr) {
            continue;
        }
        auto entity = std::make_shared<ResEntity>();
        entity->Id = static_cast<std::int32_t>(resource->id());
        entity->StaticId = static_cast<std::int32_t>(resource->itemid());
        // When the free places run out, the remaining items are put at the centre of the drop.
        entity->Pos = k < places.size() ? engine::Vector2{places[k].x, places[k].y} : centre;
        ++k;
        ShowRes(entity);
    }
}

void FightManager::CreateRes(const std::shared_ptr<ResEntity>& entity, std::int32_t type) {
    const std::int32_t key = entity->StaticId;
    // A weak pointer lets a removed entity die while its object is still loading; the failed lock
    // then sends the object back to the pool instead of showing it.
    std::weak_ptr<ResEntity> weak = entity;
    ItemPool().GetObject(key, "Prefabs/Props/" + std::to_string(key) + ".prefab",
                         [this, weak, key, type](engine::GameObject* obj) {
                             const std::shared_ptr<ResEntity> item = weak.lock();
                             if (!m_FightInfo) {
                                 engine::Object::Destroy(obj);  // the battle is over
                                 return;
                             }
                             if (!item || item->Gone) {
                                 ItemPool().SetObjectDead(key, obj);  // picked or replaced meanwhile
                                 return;
                             }
                             auto* controller = obj->GetComponent<ResController>();
                             if (controller == nullptr) {
                                 controller = obj->AddComponent<ResController>();
                             }
                             // A pooled object may already carry a controller from earlier use, so
                             // one is added only when missing and is then pointed at the new
                             // entity.
                             controller->ResData = item;
                             engine::Transform& place = obj->GetTransform();
                             place.SetParent(&GetResLayer()->GetTransform());
                             // Objects are pooled by static id and the type is looked up from that
                             // same id, so a doubled object is reused only for items that want the
                             // doubled scale.
                             if (type == kResourceItem) {
                                 place.SetLocalScale({2.0f, 2.0f, 0.0f});
                             }
                             place.SetPosition({item->Pos.x, item->Pos.y, 0.0f});
                             // From here on ReturnRes can find the object. Before this point it
                             // can only set Gone, which the check above picks up.
                             item->Obj = obj;
                         });
}

// Works whether or not the object has arrived. Gone covers a load still under way; an object
// already shown is cut off from the entity, so the pooled controller does not keep it alive, and
// goes back under the same StaticId key it was taken with.
void FightManager::ReturnRes(ResEntity& entity) {
    entity.Gone = true;
    if (engine::GameObject* obj = entity.Obj.Get()) {
        if (auto* controller = obj->GetComponent<ResController>()) {
            controller->ResData.reset();
        }
        ItemPool().SetObjectDead(entity.StaticId, obj);
    }
    entity.Obj.Reset();
}

// Fills m_DropPosList with exactly count points on growing rings around (x, y), replacing what was
// there. The radius grows by 0.5 a ring, while the angle step shrinks from 60 by 10 a ring and
// returns to 60 after 10.
void FightManager::GenerateDropPos(float x, float y, std::int32_t count) {
    if (count <= 0) {
        m_DropPosList.clear();
        return;
    }
    m_DropPosList.clear();
    int theta = 0;
    int step = 60;
    for (int ring = 0; static_cast<std::int32_t>(m_DropPosList.size()) < count; ++ring) {
        const float r = 0.5f * static_cast<float>(ring);
        while (theta <= 360) {
            if (static_cast<std::int32_t>(m_DropPosList.size()) >= count) {
                return;
            }
            const double rad = static_cast<double>(theta) * std::numbers::pi / 180.0;
            m_DropPosList.push_back(
                {x + r * static_cast<float>(std::cos(rad)), y - r * static_cast<float>(std::sin(rad)), 0.0f});
            theta += step;
        }
        // The angle left over past 360 carries into the next ring, so rings start at different
        // angles. Ring 1 runs 60, 110, up to 360 in steps of 50; the next value, 410, makes ring 2
        // start at 50 with a step of 40.
        theta -= 360;
        step -= 10;
        // A step of zero would keep theta still and pile the remaining points onto one spot, so
        // the cycle restarts at 60.
        if (step <= 0) {
            step = 60;
        }
    }
}

// Treats the stored points as offsets from (x, y) and returns, in their stored order, up to total
// of them that touch no ground. GenerateDropPos has to run first: with an empty list the result is
// empty, and callers must cope with fewer places than they asked for.
std::vector<engine::Vector3> FightManager::GetDropPos(float x, float y, std::int32_t total) {
    std::vector<engine::Vector3> free;
    const std::uint32_t ground = engine::Layers::GetMask({"Ground"});
    for (const engine::Vector3& offset : m_DropPosList) {
        if (static_cast<std::int32_t>(free.size()) >= total) {
            break;
        }
        const engine::Vector3 p{offset.x + x, offset.y + y, 0.0f};
        if (engine::Physics2D::OverlapCircle({p.x, p.y}, kDropRadius, ground) == nullptr) {
            free.push_back(p);
        }
    }
    return free;
}

void FightManager::PickUpSkillBox(std::int32_t id) {
    if (!m_FightInfo) {
        return;
    }
    auto& boxes = m_FightInfo->SkillBoxDic();
    if (const auto it = boxes.find(id); it != boxes.end()) {
        if (engine::GameObject* box = it->second.Get()) {
            // The box is hidden but stays in the dictionary, so CreateSkillBox can switch it on
            // again without another load.
            box->SetActive(false);
        }
    }
}

void FightManager::UpdateSkillBox(const platform::sproto::IntegerList* ids) {
    std::vector<std::int64_t> listed;
    if (ids != nullptr) {
        listed.assign(ids->begin(), ids->end());
    }
    // A null list and an empty one differ: null shows every box, while an empty list hides them
    // all.
    const bool filter = ids != nullptr;
    for (std::int32_t id = kFirstBox; id <= kLastBox; ++id) {
        const bool hide = filter && std::find(listed.begin(), listed.end(), id) == listed.end();
        // Hidden boxes are created too. CreateSkillBox switches the box on before it runs this
        // callback, so the hiding has to happen here and not before the call.
        CreateSkillBox(id, GetSkillItemLayer(), [hide](engine::GameObject* box) {
            if (hide && box != nullptr) {
                box->SetActive(false);
            }
        });
    }
}

// Takes one of three ways: a box that exists is switched on at once, a box being loaded gets the
// callback queued, and otherwise a load starts. The callback does not run if the box has no item
// point, the load fails or the battle ends first.
void FightManager::CreateSkillBox(std::int32_t id, engine::GameObject* parent,
                                  std::function<void(engine::GameObject*)> callback) {
    if (!m_FightInfo) {
        return;
    }
    auto& boxes = m_FightInfo->SkillBoxDic();
    if (const auto it = boxes.find(id); it != boxes.end() && it->second.Get() != nullptr) {
        engine::GameObject* box = it->second.Get();
        box->SetActive(true);
        if (callback) {
            callback(box);
        }
        return;
    }
    if (const auto loading = m_BoxLoading.find(id); loading != m_BoxLoading.end()) {
        // The box is switched on first because an earlier waiter may have hidden it. Waiters run
        // in the order they were queued, so the latest request decides whether the box is seen.
        loading->second.push_back([callback = std::move(callback)](engine::GameObject* box) {
            box->SetActive(true);
            if (callback) {
                callback(box);
            }
        });
        return;
    }
    const std::vector<engine::Vector2>& points = SceneData::GetInstance().SkillItemPoints;
    const auto index = static_cast<std::size_t>(id - kFirstBox);
    // An id below 2001 wraps to a huge index in the cast above, so it is tested by itself. Id 2001
    // uses points[0].
    if (id < kFirstBox || index >= points.size()) {
        engine::Log::Warning(fmt::format("item box {} has no item point on this map, not shown", id));
        return;
    }
    const engine::Vector2 at = points[index];
    m_BoxLoading[id].push_back(std::move(callback));
    engine::Ref<engine::GameObject> under = parent;
    // This pointer is only compared when the box arrives, to tell whether the same battle is still
    // running; it is not read through.
    FightData* battle = m_FightInfo.get();
    LoadManager::CreateInstance(kBoxPath, [this, id, at, under, battle](engine::GameObject* box) {
        // The waiters are taken out and the entry erased before any early return. An entry left
        // behind would make later calls for this id queue up behind a load that has already ended.
        auto waiting = std::move(m_BoxLoading[id]);
        m_BoxLoading.erase(id);
        if (box == nullptr) {
            return;  // logged by the loader
        }
        if (m_FightInfo.get() != battle || battle == nullptr) {
            LoadManager::Release(box);  // the battle is over
            return;
        }
        if (engine::GameObject* layer = under.Get()) {
            box->GetTransform().SetParent(&layer->GetTransform());
        }
        box->GetTransform().SetPosition({at.x, at.y, 0.0f});
        auto* controller = box->GetComponent<SkillBoxController>();
        if (controller == nullptr) {
            controller = box->AddComponent<SkillBoxController>();
        }
        controller->Id = id;
        // Stored before the waiters run, so a waiter that asks for the same id finds this box
        // instead of starting another load.
        m_FightInfo->SkillBoxDic()[id] = box;
        for (auto& waiter : waiting) {
            if (waiter) {
                waiter(box);
            }
        }
    });
}

void FightManager::RecycleEffect(engine::GameObject* obj, const std::string& name, float seconds) {
    engine::Ref<engine::GameObject> held = obj;
    GlobalManager::TimerOne().Add(seconds, [this, held, name] {
        // Both the effect and the pool may have gone by the time the timer fires, so both are
        // checked then and not when the timer is set.
        if (engine::GameObject* effect = held.Get(); effect != nullptr && m_EffectPool) {
            m_EffectPool->SetObjectDead(name, effect);
        }
    });
}
