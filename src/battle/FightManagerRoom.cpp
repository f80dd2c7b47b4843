// FightManager's part of room entry and exit: the map's point file, the room's preloads and their
// releases.
#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "data/GameConfigManager.h"
#include "foundation/FileUtils.h"
#include "foundation/LoadManager.h"

namespace {

const std::string kNotification = "Prefabs/UI/Common/Notification.prefab";
const std::string kPlayer = "Prefabs/Actor/player.prefab";

void PreLoadAll(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        LoadManager::PreLoadResource(path);
    }
}

void ReleaseAll(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        LoadManager::ReleaseResource(path);
    }
}

std::string EffectPath(const std::string& name) {
    return "Prefabs/effects/props_effects/" + name + ".prefab";
}

// Adds nothing for a buff without a table row or without an effect name, since an empty name would
// still build a path.
void AddBuffEffect(std::vector<std::string>& paths, std::int32_t buffid) {
    const BuffData* buff = GameConfigManager::GetInstance().GetBuffDataByID(buffid);
    if (buff != nullptr && !buff->Effect().empty()) {
        paths.push_back(EffectPath(buff->Effect()));
    }
}

}  // namespace

// Loads a map's point file and adds its points to SceneData. The action runs whether the file was
// read, missing or unreadable, so a caller waiting on it is not held up by a bad file; failures
// show only in the log.
void FightManager::LoadSceneData(const std::string& scenename, std::function<void()> action) {
    const std::string path = "Json/" + scenename + ".json";
    LoadManager::LoadResource<engine::TextAsset>(
        path, [path, action = std::move(action)](std::shared_ptr<engine::TextAsset> asset) {
            if (!asset) {
                engine::Log::Error(fmt::format("the point file {} is missing", path));
            } else {
                std::string why;
                if (const auto points = ParseScenePoints(asset->Text(), &why)) {
                    SceneData::GetInstance().AddPoints(*points);
                } else {
                    engine::Log::Error(fmt::format("the point file {} is unreadable: {}", path, why));
                }
            }
            if (action) {
                action();
            }
            // Released last, once the text has been parsed into points and the asset is no longer
            // needed.
            LoadManager::ReleaseResource(path);
        });
}

// The action runs once per icon that has a path in AbilityPathDic, so up to six times, and not
// once for the whole set. A caller that waits for all of them has to count the calls.
void FightManager::PreLoadUITexture(std::function<void()> action) {
    LoadManager::PreLoadResource(kNotification);
    for (std::int32_t t = 1; t <= 6; ++t) {
        const auto it = FileUtils::AbilityPathDic.find(t);
        if (it == FileUtils::AbilityPathDic.end()) {
            continue;
        }
        LoadManager::LoadResourceAutoRelease<engine::Sprite>(
            it->second, [this, t, action](std::shared_ptr<engine::Sprite> sprite) {
                // Ability types count from 1 and the sprite slots from 0, so type 1 fills slot 0.
                // If the battle has ended the sprite is dropped, but the action still runs so that
                // the caller's count stays right.
                if (m_FightInfo) {
                    m_FightInfo->AddPointSprite[static_cast<std::size_t>(t - 1)] = std::move(sprite);
                }
                if (action) {
                    action();
                }
            });
    }
}

// PreLoadRes and UnLoadRes both build their work from this list, so a path added here is loaded
// and released without further changes.
std::vector<std::string> FightManager::ResPaths() {
    std::vector<std::string> paths{"Sounds/fight"};
    for (const char* prop : {"10", "11", "12", "13", "20"}) {
        paths.push_back(std::string("Prefabs/Props/") + prop + ".prefab");
    }
    for (const char* picture : {"wifi_full.png", "wifi_normal.png", "wifi_weak.png", "mobile_full.png",
                                "mobile_normal.png", "mobile_weak.png"}) {
        paths.push_back(std::string("Textures/ui/gaming/") + picture);
    }
    paths.emplace_back("Prefabs/Actor/minushp.prefab");
    paths.emplace_back("Prefabs/Actor/plushp.prefab");
    paths.emplace_back("Prefabs/UI/FightUI/InfoPanel.prefab");
    return paths;
}

// Gathers what the skills in kPreloadSkills need by following their table rows. The list is
// rebuilt for the release, so the tables must give the same answers then as at preload, or the two
// would not match.
std::vector<std::string> FightManager::SkillPaths() {
    const GameConfigManager& config = GameConfigManager::GetInstance();
    std::vector<std::string> paths{EffectPath("mozhi"), EffectPath("speed_line")};
    for (std::int32_t id : kPreloadSkills) {
        // The picture is added before the row is looked up, so a skill without a row still gets
        // its icon preloaded.
        paths.push_back("Textures/ui/gaming/" + std::to_string(id) + ".png");
        const SData* skill = config.GetSkillDataByID(id);
        if (skill == nullptr) {
            continue;
        }
        if (!skill->Effect().empty()) {
            paths.push_back(EffectPath(skill->Effect()));
        }
        if (skill->Bomb() != 0) {
            // A skill with a bomb leads on to the weapon row of that type, which names the bullet,
            // the explosion and the material, and may lead further to a debuff effect. A type
            // without a row adds nothing.
            if (const WeaponData* weapon = config.GetWeaponDataByType(skill->Bomb())) {
                paths.push_back("Prefabs/Bomb/" + weapon->Bullet() + ".prefab");
                paths.push_back("Prefabs/effects/Boom/" + weapon->Effect() + ".prefab");
                paths.push_back("Materials/game/default/weapon/" + weapon->Texture() + ".mat");
                if (weapon->Debuffid() != 0) {
                    AddBuffEffect(paths, weapon->Debuffid());
                }
            }
        }
        if (skill->Buffid() != 0) {
            AddBuffEffect(paths, skill->Buffid());
        }
        if (skill->Trapid() != 0) {
            if (const TrapData* trap = config.GetTrapDataByID(skill->Trapid())) {
                paths.push_back(EffectPath(trap->Effect()));
            }
        }
    }
    return paths;
}

// The paths are built from the entity's current names. These four fields must not change between
// PreLoadActor and UnLoadActor, or the release would name other files than the preload did.
std::vector<std::string> FightManager::ActorPaths(const EntityActor& entity) {
    return {"Prefabs/Bomb/" + entity.BulletRes + ".prefab",
            "Prefabs/effects/Boom/" + entity.BombEffect + ".prefab",
            "Prefabs/effects/Death/" + entity.DeathEffect + ".prefab",
            "Materials/game/default/weapon/" + entity.BulletTex + ".mat"};
}

void FightManager::PreLoadRes() {
    PreLoadAll(ResPaths());
}

void FightManager::PreLoadSkill() {
    PreLoadAll(SkillPaths());
}

void FightManager::PreLoadPlayer(std::function<void(std::shared_ptr<engine::Asset>)> action) {
    LoadManager::PreLoadResource(kPlayer, std::move(action));
}

void FightManager::PreLoadActor(const EntityActor& entity) {
    PreLoadAll(ActorPaths(entity));
}

void FightManager::UnLoadActor(const EntityActor& entity) {
    ReleaseAll(ActorPaths(entity));
}

void FightManager::UnPreLoadUITexture() {
    LoadManager::ReleaseResource(kNotification);  // the ability icons gave theirs back on arrival
}

void FightManager::UnLoadRes() {
    ReleaseAll(ResPaths());
}

void FightManager::UnPreLoadSkill() {
    ReleaseAll(SkillPaths());
}

void FightManager::UnPreLoadPlayer() {
    LoadManager::ReleaseResource(kPlayer);
}

// Gives back the room-wide preloads: player, resources, notification and skills. Actor files are
// not among them; UnLoadActor releases those per entity.
void FightManager::UnLoadFightRes() {
    UnPreLoadPlayer();
    UnLoadRes();
    UnPreLoadUITexture();
    UnPreLoadSkill();
}
