// Registers the battle's components for templates and scenes: LoadingController (the loading
// screen), CameraController (the map's camera, fields target, m_MoveLayer, m_Layers,
// m_LayerFactors).
//
// Main thread, at start-up (InstallBattleServices calls it); a second call registers again.
#pragma once

void RegisterBattleComponents();
