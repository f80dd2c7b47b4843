// What the battle knows of its map: its name, its bounds and the points where actors revive, where
// map resources lie and where item boxes stand. The points come from the map's point file
// ("Json/" + map + ".json", FightManager::LoadSceneData), the bounds from the map scene's "level"
// collider (GlobalManager::CheckSceneInfo), both at room entry; ClearAll empties them at room exit.
//
// Units: world units. Thread: main thread only. Lifetime: one instance, created on first use, lives
// for the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

// A world-space rectangle (lower-left corner, size).
struct SceneBox {
    engine::Vector2 position;
    engine::Vector2 size;
};

// The three point lists of a point file.
struct ScenePoints {
    std::vector<engine::Vector2> ResPoints;
    std::vector<engine::Vector2> RebornPoints;
    std::vector<engine::Vector2> ItemPoints;
};

// Reads a point file: a JSON object with the arrays "ResPoints", "RebornPoints" and "ItemPoints",
// each of objects whose members "x" and "y" hold decimal numbers (as numbers or as text). A missing
// array reads as empty. None (and *why) when the text is not such an object or a point is malformed.
std::optional<ScenePoints> ParseScenePoints(std::string_view text, std::string* why = nullptr);

class SceneData {
public:
    static SceneData& GetInstance();

    // The loaded map's name ("Map3"); none before the map scene has loaded and after ClearAll.
    std::optional<std::string> Name;
    // Lower-left and upper-right corner of the map (z 0); zero until measured.
    engine::Vector3 MinPos;
    engine::Vector3 MaxPos;
    // Revive and spawn points; the wire counts them from 1.
    std::vector<engine::Vector2> RebornPoints;
    // Map resource places: resource id n lies at n - 1.
    std::vector<engine::Vector2> ResPoints;
    // Item box places: item box id n stands at n - 2001.
    std::vector<engine::Vector2> SkillItemPoints;
    // Kept in the record; nothing in the battle fills or reads them.
    std::vector<SceneBox> BridgeBoxList;
    std::vector<SceneBox> FloorBoxList;
    std::vector<SceneBox> FrameBoxList;

    // The reborn point of a wire index (counted from 1); none outside the list.
    std::optional<engine::Vector2> RebornPoint(std::int64_t index) const;

    // Appends a point file's lists to the record (ResPoints, RebornPoints, ItemPoints in this order).
    void AddPoints(const ScenePoints& points);

    // Name none, both corners zero, the reborn, resource and item-box points emptied.
    void ClearAll();

private:
    SceneData() = default;
};
