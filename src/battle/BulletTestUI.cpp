/*
 * Shoots single bullets by typed id, with the shooter built here rather than by a battle. Awake
 * loads the tables and creates the player that FireClick passes to the bullet container, so
 * FireClick needs Awake to have run. Update drives the timers and the same container, which
 * whichever of the two comes first creates through its accessor.
 */
#include "battle/BulletTestUI.h"

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"

#include "data/DataBase.h"
#include "data/GameConfigManager.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadManager.h"

::TimerOne& BulletTestUI::Timer() {
    if (!m_Timer) {
        m_Timer = std::make_unique<::TimerOne>();
    }
    return *m_Timer;
}

::BulletContainer& BulletTestUI::BulletContainer() {
    if (!m_BulletContainer) {
        m_BulletContainer = std::make_unique<::BulletContainer>();
    }
    return *m_BulletContainer;
}

void BulletTestUI::SetBulletContainer(std::unique_ptr<::BulletContainer> container) {
    // The previous container is destroyed here together with what it owns; passing null makes the
    // next BulletContainer() call create a new one.
    m_BulletContainer = std::move(container);
}

void BulletTestUI::Awake() {
    LoadManager::LoadResource<engine::TextAsset>(kTablesPath, [](std::shared_ptr<engine::TextAsset> asset) {
        if (asset) {
            TableDecodeTask task = GameConfigManager::DecodeData(asset->Bytes(), nullptr, nullptr);
            while (task.MoveNext()) {
            }
        } else {
            engine::Log::Warning(fmt::format("bullet test: no tables at \"{}\"", kTablesPath));
        }
        LoadManager::ReleaseResource(kTablesPath);
    });
    // The constructor runs Reset, which reads the config tables; rows not decoded by this point
    // are skipped in its stats.
    player = std::make_shared<EntityActor>(kPlayerUid);
    player->Obj = engine::GameObject::Find("player");
}

void BulletTestUI::Start() {
    engine::Physics2D::IgnoreLayerCollision(engine::Layers::NameToLayer("Actor"),
                                            engine::Layers::NameToLayer("Bullet"), true);
}

void BulletTestUI::Update() {
    // Cuts to whole milliseconds: a frame of 0.0167 s gives 16, and the fraction is not carried
    // over.
    const auto d = static_cast<std::int64_t>(engine::Time::DeltaTime() * 1000.0f);
    GlobalManager::TimerInterval().Update(d);
    GlobalManager::TimerOne().Update(d);
    BulletContainer().Update(static_cast<std::int32_t>(d));
}

void BulletTestUI::FireClick() {
    // An absent or empty field keeps the bonus set by an earlier click.
    if (const engine::InputField* scale = ScaleInput.Get(); scale != nullptr && !scale->GetText().empty()) {
        std::int32_t percent = 0;
        if (!DataBase::ParseInt32(scale->GetText(), percent)) {
            engine::Log::Warning(fmt::format("bullet test: \"{}\" is no range bonus", scale->GetText()));
            return;
        }
        // Stored before the bullet id is parsed, so the new bonus stays even when the id is then
        // refused.
        player->AddRangePercent = percent;
    }
    const std::string typed = Input.Get() != nullptr ? Input.Get()->GetText() : std::string();
    std::int32_t bulletid = 0;
    if (!DataBase::ParseInt32(typed, bulletid)) {
        engine::Log::Warning(fmt::format("bullet test: \"{}\" is no bullet id", typed));
        return;
    }
    const engine::GameObject* object = player->Obj.Get();
    if (object == nullptr) {
        engine::Log::Warning("bullet test: the scene has no \"player\" to shoot from");
        return;
    }
    const engine::Vector3 at = object->GetTransform().Position();
    BulletContainer().AddBullet(bulletid, {at.x, at.y}, player, true, 0);
}

void RegisterBulletTestComponents() {
    // The strings are the names templates bind by, so they must stay the same when a member is
    // renamed.
    engine::ComponentRegistry::Instance()
        .Register<BulletTestUI>("BulletTestUI")
        .Field("ScaleInput", &BulletTestUI::ScaleInput)
        .Field("Input", &BulletTestUI::Input)
        .Field("FireButton", &BulletTestUI::FireButton)
        .Method("FireClick", &BulletTestUI::FireClick);
}
