/*
 * Turns one list of meeting layer pairs into the physics collision matrix. Apply names the layers,
 * then asks Meet about every combination.
 */
#include "battle/BattleLayers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/Layers.h"
#include "engine/physics/Physics2D.h"

namespace BattleLayers {

namespace {

constexpr std::array<int, 5> kLayers{Actor, Ground, Bullet, Trap, Bridge};

// The pairs that meet (each once, lower index first).
constexpr std::array<std::pair<int, int>, 8> kMeeting{{
    {Actor, Actor},
    {Actor, Ground},
    {Actor, Bullet},
    {Actor, Trap},
    {Actor, Bridge},
    {Ground, Ground},
    {Ground, Bullet},
    {Ground, Trap},
}};

}  // namespace

bool Meet(int layer1, int layer2) {
    // Sorting makes the argument order irrelevant: Meet(10, 8) looks up {8, 10} and finds it,
    // while Meet(10, 10) finds nothing.
    const std::pair<int, int> pair{std::min(layer1, layer2), std::max(layer1, layer2)};
    return std::find(kMeeting.begin(), kMeeting.end(), pair) != kMeeting.end();
}

void Define() {
    engine::Layers::Define(Actor, "Actor");
    engine::Layers::Define(Ground, "Ground");
    engine::Layers::Define(Bullet, "Bullet");
    engine::Layers::Define(Trap, "Trap");
    engine::Layers::Define(Bridge, "Bridge");
}

void Apply() {
    Define();
    for (int a : kLayers) {
        for (int b : kLayers) {
            // The flag means "ignore", hence the negation. Layers outside kLayers are left
            // untouched.
            engine::Physics2D::IgnoreLayerCollision(a, b, !Meet(a, b));
        }
    }
}

}  // namespace BattleLayers

void DefineBattleLayers() {
    BattleLayers::Define();
}
