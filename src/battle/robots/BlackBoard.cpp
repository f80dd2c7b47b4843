/*
 * Keeps one robot's memory between turns and clears its per-turn part.
 */
#include "battle/robots/BlackBoard.h"

#include <algorithm>

#include "battle/EntityActor.h"

BlackBoard::BlackBoard() {
    Reset();
}

EntityActor* BlackBoard::Target() const {
    // The temporary lock ends with this statement, so the pointer is valid only while another
    // owner holds the actor.
    return TargetData.lock().get();
}

void BlackBoard::Reset() {
    DoSkill = false;
    DoAttack = false;
    DodgeBullet = false;
    DodgeTrap = false;
    Players.clear();
    Bridges.clear();
    Bullets.clear();
    Traps.clear();
}

void BlackBoard::AddBodys(engine::GameObject* body) {
    if (TargetType != AITargetType::None) {
        return;
    }
    // With three held, the oldest goes before the new one is appended, leaving three again.
    if (Bodys.size() > 2) {
        Bodys.pop_front();
    }
    Bodys.emplace_back(body);
}

bool BlackBoard::InBodys(const engine::GameObject* obj) const {
    // The null test keeps a null obj from matching a handle whose object is gone.
    return obj != nullptr &&
           std::any_of(Bodys.begin(), Bodys.end(), [obj](const auto& body) { return body.Get() == obj; });
}
