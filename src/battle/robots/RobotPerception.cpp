// A robot's senses: the searches and tests that the robot tree's conditions ask, over the physics
// queries and the actor's own state. They keep what they find on the robot's BlackBoard for the
// later leaves of the same turn; nothing here sends anything.
//
// Casts and the colliders they start in. The engine reports a collider that a cast's shape already
// overlaps at its start as a hit at distance 0 (Physics2D.h). The wall cast and the two passability
// casts look for what lies ahead of the robot, so they pass over those hits: the floor the wall box
// dips into, the robot's own body at the start of the way to its target, the bridge it stands on.
// A cast without a direction sweeps nothing and so finds nothing for them (the way behind a
// standing robot is free). The trap search keeps every hit, a trap it already overlaps included:
// a trap within reach is one to dodge.
//
// The map's bounds are the scene data's MinPos and MaxPos (a map whose left end lies at x 0 has
// MinPos.x 0).
#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "battle/BattleLayers.h"
#include "battle/EntityActor.h"
#include "battle/FightManager.h"
#include "battle/SceneData.h"
#include "battle/robots/AICommon.h"
#include "battle/robots/TrapLookup.h"

namespace {

// Turns a layer number into its query bit, layer 3 into 8; masks are combined with |.
constexpr std::uint32_t Mask(int layer) {
    return 1u << static_cast<unsigned>(layer);
}

// Target search box, fight and follow ranges (|dx|).
constexpr float kSearchWidth = 12.0f, kSearchHeight = 5.0f;
constexpr float kFightRange = 8.0f, kFollowRange = 12.0f;
constexpr float kAttackTargetRange = 6.0f;
constexpr float kTooClose = 5.0f;
constexpr float kTargetHMin = 0.5f, kTargetHMax = 2.0f;
constexpr float kBulletRadius = 3.0f;
constexpr float kTrapRadius = 3.0f, kTrapReach = 2.0f;
constexpr float kWallWidth = 1.0f, kWallHeight = 2.0f, kWallLift = 1.0f, kWallReach = 2.5f;
constexpr float kEdgeMargin = 0.7f;
constexpr float kBridgeRadius = 4.0f;
constexpr float kBridgeDyMin = 0.5f, kBridgeDyMax = 3.0f, kBridgeGap = 1.0f;
constexpr float kWayWidth = 1.0f, kWayHeight = 3.0f, kBackReach = 20.0f, kBackEdge = 10.0f;
constexpr float kWallFar = 2.0f;
// Static ids of the traps that block a way: the placed skill trap and the black hole.
constexpr std::int32_t kSkillTrap = 1001, kBlackHole = 1002;

engine::Vector2 PosOf(const engine::GameObject& object) {
    const engine::Vector3 at = object.GetTransform().Position();
    return {at.x, at.y};
}

// An overlap has neither a contact point nor a travelled distance, so the point is the centre of
// the query and distance is left at its initial value.
RayHit FromCollider(engine::Collider2D* collider, engine::Vector2 origin) {
    RayHit hit;
    hit.collider = collider;
    hit.object = &collider->GetGameObject();
    hit.point = origin;
    return hit;
}

std::vector<RayHit> FromColliders(const std::vector<engine::Collider2D*>& colliders, engine::Vector2 origin) {
    std::vector<RayHit> hits;
    hits.reserve(colliders.size());
    for (engine::Collider2D* collider : colliders) {
        hits.push_back(FromCollider(collider, origin));
    }
    return hits;
}

RayHit FromCast(const engine::RaycastHit2D& cast) {
    RayHit hit;
    hit.collider = cast.collider;
    hit.object = &cast.collider->GetGameObject();
    hit.point = cast.point;
    hit.distance = cast.distance;
    return hit;
}

// The first hit of a box cast that lies ahead (not one the box starts in); none for a cast that
// finds nothing ahead.
RayHit FirstAhead(engine::Vector2 origin, engine::Vector2 size, engine::Vector2 direction, float distance,
                  std::uint32_t mask) {
    for (const engine::RaycastHit2D& cast :
         engine::Physics2D::BoxCastAll(origin, size, 0.0f, direction, distance, mask)) {
        if (cast.distance > 0.0f) {
            return FromCast(cast);
        }
    }
    return {};
}

// Whether a hit object is a trap that blocks a way. An object on the trap layer without its trap
// component (a trap being torn down, a stray object) does not block.
bool BlocksWay(const RayHit& hit) {
    // The null test also covers the empty result of FirstAhead, so a way on which nothing was hit
    // is not blocked.
    const engine::GameObject* object = hit.object.Get();
    if (object == nullptr || object->Layer() != BattleLayers::Trap) {
        return false;
    }
    const std::optional<std::int32_t> id = TrapStaticId(*object);
    return id && (*id == kSkillTrap || *id == kBlackHole);
}

// Whether object is own or one of its children: the robot's body and its "trigger" child both lie
// on the actor layer, and neither is another actor.
bool OwnedBy(const engine::GameObject& object, const engine::GameObject* own) {
    if (own == nullptr) {
        return false;
    }
    // Climbs from the hit object to the root, so a collider at any depth below the robot counts as
    // its own.
    for (const engine::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        if (&t->GetGameObject() == own) {
            return true;
        }
    }
    return false;
}

// A linear search by object identity. Only an actor's own scene object matches, not a child of it,
// so a hit on another actor's child gives null and the callers go on to the next hit.
std::shared_ptr<EntityActor> ActorOf(const engine::GameObject* object) {
    FightData* info = FightManager::GetInstance().FightInfo();
    if (info == nullptr || object == nullptr) {
        return nullptr;
    }
    for (const auto& entry : info->ActorEntityDic().Entries()) {
        if (entry.second->Obj.Get() == object) {
            return entry.second;
        }
    }
    return nullptr;
}

// The counterpart of WorldPos for another actor: the scene object's position while there is one,
// otherwise the stored Pos.
engine::Vector2 PlaceOf(EntityActor& actor) {
    if (const engine::GameObject* object = actor.Obj.Get()) {
        return PosOf(*object);
    }
    return actor.Pos;
}

// Strictly below, so 30 passes for draws 0 to 29 and 0 never passes for a draw from 0 up.
bool Draw(std::int32_t percent) {
    return AICommon::GetRandom(0, 100) < percent;
}

}  // namespace

// Fills Players with the other actors' colliders, nearest first, and derives the target and its
// type from them. It returns true whatever it finds, so the result has to be read through
// HaveTarget, CheckFight and CheckFollow.
bool EntityActor::SearchTarget() {
    ::BlackBoard& board = *BlackBoard;
    const engine::Vector2 pos = WorldPos();
    const auto found =
        engine::Physics2D::OverlapBoxAll(pos, {kSearchWidth, kSearchHeight}, 0.0f, Mask(BattleLayers::Actor));
    // With no collider at all, Players and the target stay as they were. The robot's own collider
    // is enough to get past this point, and if it is the only one the target is cleared below.
    if (found.empty()) {
        return true;
    }
    board.Players.clear();
    for (engine::Collider2D* collider : found) {
        if (!OwnedBy(collider->GetGameObject(), Obj.Get())) {
            board.Players.push_back(FromCollider(collider, pos));
        }
    }
    // Distance is measured to the centre of the collider's bounds, because the hits of an overlap
    // carry no distance of their own. The stable sort keeps the engine's order for equal
    // distances.
    const auto away = [pos](const RayHit& hit) {
        const engine::Vector2 centre = hit.collider->Bounds().Center();
        return std::hypot(centre.x - pos.x, centre.y - pos.y);
    };
    std::stable_sort(board.Players.begin(), board.Players.end(),
                     [&away](const RayHit& a, const RayHit& b) { return away(a) < away(b); });
    if (board.Players.empty()) {
        board.TargetType = AITargetType::None;
        board.TargetData.reset();
        return true;
    }
    for (const RayHit& hit : board.Players) {
        const std::shared_ptr<EntityActor> actor = ActorOf(hit.object.Get());
        if (!actor) {
            continue;
        }
        // The range class depends on the horizontal distance alone, however high the other actor
        // stands: 7.9 is Fight, 8 is Follow, 12 is None.
        const float dx = std::fabs(PosOf(*hit.object.Get()).x - pos.x);
        if (dx < kFightRange) {
            board.TargetType = AITargetType::Fight;
            board.TargetData = actor;
        } else if (dx < kFollowRange) {
            board.TargetType = AITargetType::Follow;
            board.TargetData = actor;
        } else {
            board.TargetType = AITargetType::None;
            board.TargetData.reset();
        }
        if (board.TargetType == board.LastTargetType) {
            continue;
        }
        // A change of type empties Bodys, so bridges that CheckJumpType had put aside can be found
        // by SearchBridge again. LastTargetType must be updated here, or the same type would count
        // as a change next time.
        board.Bodys.clear();
        board.LastTargetType = board.TargetType;
        break;
    }
    return true;
}

bool EntityActor::HaveTarget() const {
    return BlackBoard && BlackBoard->Target() != nullptr;
}

bool EntityActor::CheckFight() const {
    return BlackBoard && BlackBoard->TargetType == AITargetType::Fight;
}

bool EntityActor::CheckFollow() const {
    return BlackBoard && BlackBoard->TargetType == AITargetType::Follow;
}

bool EntityActor::CheckAttackTarget() {
    for (const RayHit& hit : BlackBoard->Players) {
        if (std::fabs(hit.distance) >= kAttackTargetRange) {
            continue;
        }
        if (const std::shared_ptr<EntityActor> actor = ActorOf(hit.object.Get())) {
            // Only the target changes; TargetType stays as SearchTarget left it, so CheckFight and
            // CheckFollow answer as before.
            BlackBoard->TargetData = actor;
            return true;
        }
    }
    return false;
}

bool EntityActor::IsFaceTarget() {
    EntityActor* target = BlackBoard ? BlackBoard->Target() : nullptr;
    return target != nullptr && IsFaceTarget(Facing(), WorldPos(), PlaceOf(*target));
}

bool EntityActor::IsFaceTarget(std::int32_t dir, engine::Vector2 pos, engine::Vector2 target) {
    // Negative when the target lies on the side dir points to: dir 1, robot at 2, target at 5
    // gives 1 * (2 - 5) = -3, facing. At equal x the product is 0, which counts as not facing.
    return static_cast<float>(dir) * (pos.x - target.x) < 0.0f;
}

bool EntityActor::CheckAttackDir() {
    // True means the robot has to turn before attacking. HaveTarget is tested separately because
    // IsFaceTarget is also false without a target, and the negation would then ask for a turn
    // towards nobody.
    return CheckFight() && HaveTarget() && !IsFaceTarget();
}

bool EntityActor::CheckFollowDir() {
    // Does not look at TargetType, so it also holds for a target in fight range that the robot has
    // its back to.
    return HaveTarget() && !IsFaceTarget();
}

bool EntityActor::IsTargetTooClose() {
    EntityActor* target = BlackBoard ? BlackBoard->Target() : nullptr;
    if (target == nullptr) {
        return false;
    }
    const engine::Vector2 a = WorldPos();
    const engine::Vector2 b = PlaceOf(*target);
    // Unlike the ranges in SearchTarget this is the straight-line distance: a target 3 across and
    // 4 up is exactly 5 away and not too close.
    return std::hypot(a.x - b.x, a.y - b.y) < kTooClose;
}

bool EntityActor::IsTargetMove() {
    EntityActor* target = BlackBoard ? BlackBoard->Target() : nullptr;
    engine::Rigidbody2D* body = target != nullptr ? target->Rigidbody() : nullptr;
    // Only horizontal speed counts, so a target that jumps or falls straight down is not moving. A
    // target without a rigid body is not moving either.
    return body != nullptr && body->Velocity().x != 0.0f;
}

bool EntityActor::CheckTargetH() {
    EntityActor* target = BlackBoard ? BlackBoard->Target() : nullptr;
    if (target == nullptr) {
        return false;
    }
    const float dy = PlaceOf(*target).y - WorldPos().y;
    // The target has to stand above the robot, by more than 0.5 and less than 2. One below gives a
    // negative difference and fails.
    return dy > kTargetHMin && dy < kTargetHMax;
}

void EntityActor::SearchBullet() {
    const engine::Vector2 pos = WorldPos();
    const auto found = engine::Physics2D::OverlapCircleAll(pos, kBulletRadius, Mask(BattleLayers::Bullet));
    // An empty search leaves the earlier list in place, so Bullets holds the last bullets found
    // and not necessarily those of this call.
    if (!found.empty()) {
        BlackBoard->Bullets = FromColliders(found, pos);
    }
}

bool EntityActor::BulletAimToMe() {
    const float x = WorldPos().x;
    for (const RayHit& hit : BlackBoard->Bullets) {
        // The hits hold handles, and a bullet can be gone by the time the list is read; such
        // entries are passed over.
        engine::Collider2D* collider = hit.collider.Get();
        if (collider == nullptr) {
            continue;
        }
        const auto* body = collider->GetGameObject().GetComponent<engine::Rigidbody2D>();
        if (body == nullptr) {
            continue;
        }
        const float bx = PosOf(collider->GetGameObject()).x;
        // Velocity and the way to the robot must have the same sign: a bullet at x 3 with speed -5
        // and the robot at 1 gives -5 * (1 - 3) = 10, approaching. Height is not considered, and a
        // bullet without horizontal speed never counts.
        if (body->Velocity().x * (x - bx) > 0.0f) {
            return true;
        }
    }
    return false;
}

bool EntityActor::DodgeBulletProb() {
    // The draw is kept on the board so that a later leaf can use the same decision; calling this
    // again draws anew and may reverse it.
    BlackBoard->DodgeBullet = Draw(AICommon::DodgeBulletProb);
    return BlackBoard->DodgeBullet;
}

bool EntityActor::DodgeBulletDir() {
    SearchBullet();
    // The order matters: SearchBullet has to fill the list first, and the chance is drawn only
    // when a bullet is approaching. Otherwise DodgeBullet keeps its earlier value.
    return !BlackBoard->Bullets.empty() && BulletAimToMe() && DodgeBulletProb();
}

bool EntityActor::CanJumpBullet() {
    const float y = WorldPos().y;
    for (const RayHit& hit : BlackBoard->Bullets) {
        const engine::GameObject* object = hit.object.Get();
        if (hit.distance > 0.0f && object != nullptr && y - PosOf(*object).y > 0.0f) {
            return true;
        }
    }
    return false;
}

bool EntityActor::CheckBulletJump() {
    return CanJumpBullet();
}

void EntityActor::SearchTrap() {
    const auto found = engine::Physics2D::CircleCastAll(
        WorldPos(), kTrapRadius, {static_cast<float>(Facing()), 0.0f}, kTrapReach, Mask(BattleLayers::Trap));
    if (found.empty()) {
        return;
    }
    BlackBoard->Traps.clear();
    for (const engine::RaycastHit2D& cast : found) {
        BlackBoard->Traps.push_back(FromCast(cast));
    }
}

bool EntityActor::CheckTrapDir() const {
    return BlackBoard && !BlackBoard->Traps.empty();
}

// The search runs first because CheckTrapDir merely looks at the list. As with bullets, a search
// that finds nothing does not empty that list.
bool EntityActor::DodgeTrapDir() {
    SearchTrap();
    return CheckTrapDir();
}

bool EntityActor::CheckWall() {
    const engine::Vector2 pos = WorldPos();
    const RayHit hit =
        FirstAhead({pos.x, pos.y + kWallLift}, {kWallWidth, kWallHeight},
                   {static_cast<float>(Facing()), 0.0f}, kWallReach, Mask(BattleLayers::Ground));
    if (!hit) {
        return false;
    }
    // While the robot is on a bridge, a body it has already put aside in Bodys is not a wall to
    // jump.
    if (IsBridge && BlackBoard->InBodys(hit.object.Get())) {
        return false;
    }
    // Written only on success, so Wall describes the current surroundings only right after a call
    // that returned true; CheckJumpType reads it under that condition.
    BlackBoard->Wall = hit;
    return true;
}

bool EntityActor::CheckMapEdge() {
    const SceneData& scene = SceneData::GetInstance();
    const float x = WorldPos().x;
    // Only the edge the robot faces is tested: with MaxPos.x 50 and x 49.5, facing right, 0.5 is
    // below 0.7 and the edge is reached. Beyond the edge the difference turns negative, which also
    // counts.
    if (FaceRight) {
        return scene.MaxPos.x - x < kEdgeMargin;
    }
    return x - scene.MinPos.x < kEdgeMargin;
}

bool EntityActor::SearchBridge() {
    const engine::Vector2 pos = WorldPos();
    const auto found = engine::Physics2D::OverlapCircleAll(pos, kBridgeRadius, Mask(BattleLayers::Bridge));
    // True here means only that the search ran; CheckBridge tells whether there is a bridge. The
    // earlier list is kept when nothing is in range.
    if (found.empty()) {
        return true;
    }
    std::vector<RayHit> bridges;
    for (engine::Collider2D* collider : found) {
        const engine::GameObject& object = collider->GetGameObject();
        // Keeps only bridges whose position is above the robot's and which are not in Bodys, so
        // neither the level it stands on nor a bridge it declined is offered.
        if (!BlackBoard->InBodys(&object) && PosOf(object).y - pos.y > 0.0f) {
            bridges.push_back(FromCollider(collider, pos));
        }
    }
    // Lowest first, so that front() is the next level up, the one CheckJumpType puts aside.
    std::stable_sort(bridges.begin(), bridges.end(), [](const RayHit& a, const RayHit& b) {
        return PosOf(*a.object.Get()).y < PosOf(*b.object.Get()).y;
    });
    BlackBoard->Bridges = std::move(bridges);
    return true;
}

bool EntityActor::CheckBridge() const {
    return BlackBoard && !BlackBoard->Bridges.empty();
}

// Chooses between jumping at a wall, onto a bridge, or not at all, and leaves the choice in
// JumpType for the IsJump conditions. SearchBridge must have run before, since only the wall is
// looked up here.
bool EntityActor::CheckJumpType() {
    ::BlackBoard& board = *BlackBoard;
    board.JumpType = ::JumpType::none;
    const bool wall = CheckWall();
    const std::size_t n = board.Bridges.size();
    if (n == 0 && !wall) {
        return true;
    }
    // One draw serves all the decisions below, so they depend on each other; drawing again for
    // each would change the odds.
    const std::int32_t r = AICommon::GetRandom(0, 100);
    if (wall && n >= 1) {
        board.JumpType = r < 50 ? ::JumpType::wall : ::JumpType::bridge;
    } else if (wall) {
        board.JumpType = ::JumpType::wall;
    } else {
        board.JumpType = ::JumpType::bridge;
    }
    // With a bridge present too, a wall is chosen only for r below 50, so this test concerns a
    // wall alone: above 50, one whose hit point is more than 2 away is ignored.
    if (board.JumpType == ::JumpType::wall && r > 50) {
        const engine::Vector2 pos = WorldPos();
        const engine::Vector2 at = board.Wall.point;
        if (std::hypot(at.x - pos.x, at.y - pos.y) > kWallFar) {
            board.JumpType = ::JumpType::none;
        }
    }
    // Likewise, with a wall present a bridge needs r of at least 50, so only a bridge without a
    // wall can be declined here, and only from the ground.
    if (board.JumpType == ::JumpType::bridge && IsGround && r < 30) {
        board.JumpType = ::JumpType::none;
        // The declined bridge goes into Bodys and SearchBridge passes over it until SearchTarget
        // sees a change of type; otherwise the next turn would offer it again. A bridge choice
        // implies a non-empty list, so front() is valid.
        board.AddBodys(board.Bridges.front().object.Get());
    }
    return true;
}

bool EntityActor::IsJumpNone() const {
    return BlackBoard && BlackBoard->JumpType == ::JumpType::none;
}

bool EntityActor::IsJumpWall() const {
    return BlackBoard && BlackBoard->JumpType == ::JumpType::wall;
}

bool EntityActor::IsJumpBridge() const {
    return BlackBoard && BlackBoard->JumpType == ::JumpType::bridge;
}

namespace {

// The first bridge of the list that fits: dy within (0.5, 3) and the placement test.
template <class Fits>
bool AnyBridge(const std::vector<RayHit>& bridges, engine::Vector2 pos, Fits fits) {
    for (const RayHit& hit : bridges) {
        const engine::GameObject* object = hit.object.Get();
        const engine::Collider2D* collider = hit.collider.Get();
        if (object == nullptr || collider == nullptr) {
            continue;
        }
        // Measured against the object's position, not the top of its collider, and read afresh, so
        // a bridge that has moved since the search is judged where it is now.
        const float dy = PosOf(*object).y - pos.y;
        if (dy > kBridgeDyMin && dy < kBridgeDyMax && fits(collider->Bounds())) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool EntityActor::IsBridgeFront() {
    const engine::Vector2 pos = WorldPos();
    const float s = FaceRight ? -1.0f : 1.0f;
    return AnyBridge(BlackBoard->Bridges, pos, [pos, s](const engine::Bounds2D& b) {
        // The sign folds both facings into one formula for the gap to the bridge's near edge.
        // Facing right at x 0, a bridge with centre 5 and half-width 3 gives 5 - 0 - 3 = 2, which
        // is more than 1, so it is in front.
        return s * (pos.x - b.Center().x) - b.Extents().x > kBridgeGap;
    });
}

bool EntityActor::IsBridgeUp() {
    const engine::Vector2 pos = WorldPos();
    // The robot must be strictly between the bridge's ends. A bridge beside it with a gap of 1 or
    // less satisfies none of the three placement tests.
    return AnyBridge(BlackBoard->Bridges, pos,
                     [pos](const engine::Bounds2D& b) { return b.min.x < pos.x && pos.x < b.max.x; });
}

bool EntityActor::IsBridgeBack() {
    const engine::Vector2 pos = WorldPos();
    // The sign is the reverse of the one in IsBridgeFront, which measures the gap on the side
    // behind the robot.
    const float s = FaceRight ? 1.0f : -1.0f;
    return AnyBridge(BlackBoard->Bridges, pos, [pos, s](const engine::Bounds2D& b) {
        return s * (pos.x - b.Center().x) - b.Extents().x > kBridgeGap;
    });
}

bool EntityActor::BackPassable() {
    const engine::Vector2 pos = WorldPos();
    // Behind is taken from the moving direction, not from Facing. For a standing robot both edge
    // tests below are false as well, so the answer is true.
    const std::int32_t dir = Dir();
    const RayHit hit = FirstAhead(pos, {kWayWidth, kWayHeight}, {static_cast<float>(-dir), 0.0f}, kBackReach,
                                  Mask(BattleLayers::Trap) | Mask(BattleLayers::Bridge));
    const SceneData& scene = SceneData::GetInstance();
    // The edge that matters is the one the robot would retreat towards: moving right with MinPos.x
    // 0 and x 6, only 6 units remain, less than 10.
    const bool nearEdge =
        (dir > 0 && pos.x - scene.MinPos.x < kBackEdge) || (dir < 0 && scene.MaxPos.x - pos.x < kBackEdge);
    if (nearEdge) {
        // With little room left, retreat is possible only if a bridge is the first thing behind;
        // nothing at all, or a trap, gives false.
        return hit && hit.object.Get() != nullptr && hit.object.Get()->Layer() == BattleLayers::Bridge;
    }
    // Only the first hit is judged, so a bridge that comes before a blocking trap leaves the way
    // passable.
    return !BlocksWay(hit);
}

bool EntityActor::TargetPassable() {
    EntityActor* target = BlackBoard ? BlackBoard->Target() : nullptr;
    if (target == nullptr) {
        return false;
    }
    const engine::Vector2 pos = WorldPos();
    const float tx = PlaceOf(*target).x;
    // The sweep covers just the horizontal distance to the target, so a trap well beyond it does
    // not matter. Actors are in the mask, so another actor standing before a trap is the first hit
    // and the way counts as free.
    const RayHit hit =
        FirstAhead(pos, {kWayWidth, kWayHeight}, {pos.x > tx ? -1.0f : 1.0f, 0.0f}, std::fabs(pos.x - tx),
                   Mask(BattleLayers::Trap) | Mask(BattleLayers::Actor));
    return !BlocksWay(hit);
}

bool EntityActor::HalfRandom() {
    return Draw(50);
}

bool EntityActor::ProbAttack() {
    return Draw(AICommon::AttackProb);
}

bool EntityActor::ProbFollow() {
    return Draw(AICommon::FollowProb);
}

bool EntityActor::CheckSkill() {
    // A robot without a skill fails before the draw is made.
    return SkillId() > 0 && Draw(AICommon::SkillProb);
}
