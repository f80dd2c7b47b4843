// What one robot remembers: the chosen opponent, the planned jump, the bridges to leave alone, and
// the hits of the current turn's searches. One per robot, made when the robot is set up
// (EntityActor::InitAI); the lists of hits are renewed at the start of every turn (Reset), the rest
// carries over from turn to turn.
//
// Hits keep weak handles to what they found: a collider or object destroyed since reads as none.
//
// Thread: main thread only. Lifetime: owned by the robot's actor.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"

class EntityActor;

enum class AITargetType : std::int32_t { None = 0, Follow = 1, Fight = 2 };
enum class JumpType : std::int32_t { none = 0, wall = 1, bridge = 2 };
enum class BridgeDir : std::int32_t { front = 0, up = 1, back = 2 };

// One hit of a physics query: the collider and its object, the contact point and the distance
// travelled along the cast before the hit (0 for every hit of a query of length 0). World units.
struct RayHit {
    engine::Ref<engine::Collider2D> collider;
    engine::Ref<engine::GameObject> object;
    engine::Vector2 point;
    float distance = 0.0f;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

class BlackBoard {
public:
    // Reset, with an empty Bodys.
    BlackBoard();

    // The chosen opponent (kept alive by the room's actor table; read while it is there).
    std::weak_ptr<EntityActor> TargetData;
    AITargetType TargetType = AITargetType::None;
    AITargetType LastTargetType = AITargetType::None;
    ::JumpType JumpType = ::JumpType::none;
    ::BridgeDir BridgeDir = ::BridgeDir::front;  // nothing sets or reads it
    bool DoSkill = false;
    bool DoAttack = false;
    bool DodgeBullet = false;
    bool DodgeTrap = false;
    // Bridges to leave alone, newest last, at most three.
    std::deque<engine::Ref<engine::GameObject>> Bodys;
    // The wall last found ahead.
    RayHit Wall;
    // The hits of the last searches of this turn.
    std::vector<RayHit> Players;
    std::vector<RayHit> Bridges;
    std::vector<RayHit> Bullets;
    std::vector<RayHit> Traps;

    // The target, or null when none is chosen or it is gone.
    EntityActor* Target() const;
    // Clears the marks of a turn and empties the four hit lists; the rest stays.
    void Reset();
    // While TargetType is None: drops the oldest when more than two are held, then appends body.
    // Ignored otherwise.
    void AddBodys(engine::GameObject* body);
    // Whether obj is one of Bodys.
    bool InBodys(const engine::GameObject* obj) const;
};
