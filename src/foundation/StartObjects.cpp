#include "foundation/StartObjects.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/TextRenderer.h"

#include "foundation/Drive.h"
#include "foundation/MessageCenter.h"
#include "foundation/SoundPlay.h"
#include "foundation/UpdateUI.h"

StartObjects PlaceStartObjects() {
    StartObjects objects;
    objects.messageCenter = engine::GameObject::Create("MessageCenter");
    engine::Object::DontDestroyOnLoad(objects.messageCenter);
    objects.messageCenter->AddComponent<MessageCenter>();

    objects.soundPlay = engine::GameObject::Create("SoundPlay");
    engine::Object::DontDestroyOnLoad(objects.soundPlay);
    objects.soundPlay->AddComponent<SoundPlay>();

    // The update screen: its status line is a line of text under the title; the slider keeps the
    // fraction for the UI toolkit's bar.
    objects.updateScreen = engine::GameObject::Create("UpdateUI");
    engine::GameObject* text = engine::GameObject::Create("Text", &objects.updateScreen->GetTransform());
    text->GetTransform().SetPosition({0.0f, -2.4f, 0.0f});
    auto* line = text->AddComponent<engine::TextRenderer>();
    line->SetFontSize(28);
    line->SetColor({0.85f, 0.90f, 1.0f, 1.0f});
    engine::GameObject::Create("Slider", &objects.updateScreen->GetTransform());
    objects.updateScreen->AddComponent<UpdateUI>();

    objects.drive = engine::GameObject::Create("Drive");
    objects.drive->AddComponent<Drive>();
    return objects;
}
