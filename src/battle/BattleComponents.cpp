/*
 * Puts the battle's component types into the engine's registry under their string names. Two types
 * are registered directly; the others come through the register function of their own group.
 */
#include "battle/BattleComponents.h"

#include "engine/core/ComponentRegistry.h"

#include "battle/ActorInfoPanel.h"
#include "battle/BulletEntity.h"
#include "battle/BulletTestUI.h"
#include "battle/CameraController.h"
#include "battle/FastResultController.h"
#include "battle/FightUI.h"
#include "battle/LoadingController.h"
#include "battle/ResControllers.h"
#include "battle/TimeUpScreens.h"
#include "battle/TrapEntity.h"

void RegisterBattleComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<LoadingController>("LoadingController");
    registry.Register<CameraController>("CameraController")
        .Field("target", &CameraController::target)
        .Field("m_MoveLayer", &CameraController::m_MoveLayer)
        .Field("m_Layers", &CameraController::m_Layers)
        .Field("m_LayerFactors", &CameraController::m_LayerFactors);
    // A new component of one of these groups belongs in that group's function; a new group needs
    // its call added here.
    RegisterBulletComponents();
    RegisterBulletTestComponents();
    RegisterTrapComponents();
    RegisterResComponents();
    RegisterFightUIComponents();
    RegisterActorInfoComponents();
    RegisterTimeUpComponents();
    RegisterFastResultComponents();
}
