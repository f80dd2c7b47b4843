// Registers the battle's components for templates and scenes: LoadingController (the loading
// screen), CameraController (the map's camera, fields target, m_MoveLayer, m_Layers,
// m_LayerFactors), the bullet components (BombController, SwingFrogController, EffectDuration) and
// the trap components (TrapController, TrapBodyController).
//
// Main thread, at start-up (InstallBattleServices calls it); a second call registers again.
#pragma once

void RegisterBattleComponents();
