// Registers the battle's components for templates and scenes: LoadingController (the loading
// screen), CameraController (the map's camera, fields target, m_MoveLayer, m_Layers,
// m_LayerFactors), the bullet components (BombController, SwingFrogController, EffectDuration), the
// trap components (TrapController, TrapBodyController), and the battle's screens: the heads-up
// display and its widgets (FightUI.h), the actor info and ability panels (ActorInfoPanel.h), the
// time-up screens (TimeUpScreens.h) and the free-mode result panel (FastResultController.h).
//
// Main thread, at start-up (InstallBattleServices calls it); a second call registers again.
#pragma once

void RegisterBattleComponents();
