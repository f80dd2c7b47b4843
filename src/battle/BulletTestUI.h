// The developer screen for trying bullets outside a battle; no screen of the game opens it. A scene
// component with two text fields and a fire button: the fire button (bound by name to FireClick in
// its template) shoots the bullet whose id is typed in Input from the scene's object "player",
// facing right, after setting the player's range bonus (AddRangePercent) to the number typed in
// ScaleInput when that field holds text.
//
// When created it decodes the tables from "Json/config.dat.bytes" in one go (the asset is released
// afterwards) and makes its player, an actor with uid 1001 on the scene object "player"; when
// started it turns off contacts between the layers "Actor" and "Bullet"; every rendered frame it
// advances the global timer tables (repeating, then one-shot) and then its own bullet container by
// the frame time in whole ms.
//
// Typing that is not a decimal integer, or a scene without "player", is logged and nothing is fired
// (the range bonus is left as it was when ScaleInput is unreadable).
//
// Thread: main thread only. Lifetime: a component of the developer scene; it owns its container,
// timer table and player.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

#include "battle/BulletContainer.h"
#include "battle/EntityActor.h"
#include "foundation/TimerOne.h"

class BulletTestUI : public engine::Component {
public:
    // The player's uid on this screen.
    static constexpr std::int64_t kPlayerUid = 1001;
    static constexpr const char* kTablesPath = "Json/config.dat.bytes";

    engine::Ref<engine::InputField> ScaleInput;
    engine::Ref<engine::InputField> Input;
    engine::Ref<engine::Button> FireButton;
    std::shared_ptr<EntityActor> player;

    // A one-shot table of its own, made on first access; nothing uses it.
    ::TimerOne& Timer();
    // Its own bullets, made on first access; can be replaced.
    ::BulletContainer& BulletContainer();
    void SetBulletContainer(std::unique_ptr<::BulletContainer> container);

    void FireClick();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    std::unique_ptr<::TimerOne> m_Timer;
    std::unique_ptr<::BulletContainer> m_BulletContainer;
};

// Registers BulletTestUI with its fields and FireClick.
void RegisterBulletTestComponents();
