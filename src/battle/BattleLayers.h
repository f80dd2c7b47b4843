// The battle's named physics layers and their collision matrix, kept in this one place.
//
//   layer   index  what is on it
//   Actor   8      actor bodies; trap bodies put themselves on it
//   Ground  9      floors, platforms and the map's "level" edge (solid)
//   Bullet  10     bullets and their explosions
//   Trap    11     traps (trigger colliders)
//   Bridge  12     bridges: trigger colliders an actor lands on from above (one-way platforms)
//
// What meets what (x: contacts are reported; everything else is ignored; Default, where map
// resources, drops and item boxes keep their trigger colliders, is left meeting everything):
//
//            Actor  Ground  Bullet  Trap  Bridge
//   Actor      x      x       x      x      x
//   Ground            x       x      x
//   Bullet
//   Trap
//   Bridge
//
// Actors meet actors because trap bodies live on the Actor layer and must touch the actors they
// catch. Bullets fly through bridges, traps and other bullets, bounce on ground and burst on actors; traps
// rest on ground and catch actors; bridges serve actors only.
//
// Thread: main thread, with an engine running (room entry applies it). Both calls are idempotent.
#pragma once

namespace BattleLayers {

constexpr int Actor = 8;
constexpr int Ground = 9;
constexpr int Bullet = 10;
constexpr int Trap = 11;
constexpr int Bridge = 12;

// Names the five layers and sets the matrix above in the physics.
void Apply();
// Only names the five layers (needs no engine; Apply does it too).
void Define();

// Whether two of the battle's layers meet, as the table above says.
bool Meet(int layer1, int layer2);

}  // namespace BattleLayers

// BattleLayers::Define under the name the actor code calls at start-up.
void DefineBattleLayers();
