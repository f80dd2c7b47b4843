// The battle manager's effect recycling: explosion, death and skill effects back to their pools.
#include "engine/core/GameObject.h"

#include "battle/BulletEntity.h"
#include "battle/FightManager.h"
#include "foundation/GlobalManager.h"

namespace {

constexpr float kDefaultEffectSeconds = 4.0f;

}  // namespace

// The duration is looked up on the object or its children; fallback is the answer only when no
// EffectDuration is found.
float FightManager::EffectSeconds(const engine::GameObject& obj, float fallback) {
    const auto* duration = obj.GetComponentInChildren<EffectDuration>(true);
    return duration != nullptr ? duration->duration : fallback;
}

void FightManager::RecycleParticleEffect(engine::GameObject* obj, const std::string& name) {
    if (obj == nullptr) {
        return;
    }
    // The delay is worked out now, while the object is known to exist. The timer keeps a Ref, not
    // a raw pointer, so an effect destroyed during the wait reads as null and is skipped.
    TimerOne().Add(EffectSeconds(*obj, kDefaultEffectSeconds),
                   [held = engine::Ref<engine::GameObject>(obj), name] {
                       if (engine::GameObject* effect = held.Get()) {
                           FightManager::GetInstance().EffectPool().SetObjectDead(name, effect);
                       }
                   });
}

void FightManager::RecycleSkillEffect(engine::GameObject* obj, const std::string& name, float seconds) {
    if (obj == nullptr) {
        return;
    }
    GlobalManager::TimerOne().Add(seconds, [held = engine::Ref<engine::GameObject>(obj), name] {
        engine::GameObject* effect = held.Get();
        FightManager& manager = FightManager::GetInstance();
        // An effect that is already inactive when the timer fires is left alone, so one that was
        // put back or hidden earlier is not handed to the pool a second time.
        if (effect == nullptr || !effect->ActiveSelf()) {
            return;
        }
        if (manager.FightInfo() == nullptr) {
            engine::Object::Destroy(effect);  // the room was left: its pools are gone
            return;
        }
        manager.SkillPool().SetObjectDead(name, effect);
    });
}
