/*
 * Builds the four objects the client starts with and returns pointers to them. The message pump
 * and the sound player are marked here to survive scene loads; Drive does that for itself, and the
 * update screen is not marked. The screen comes from a template built into the code, with a bare
 * substitute when parsing fails, so PlaceStartObjects has an object to attach UpdateUI to in both
 * cases. Creation order matters, because the pump has to run ahead of Drive in a frame.
 */
#include "foundation/StartObjects.h"

#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include "foundation/Drive.h"
#include "foundation/MessageCenter.h"
#include "foundation/SoundPlay.h"
#include "foundation/UpdateUI.h"

namespace {

// The update screen's template: over the whole canvas, near its bottom a status line ("Text") and a
// bar ("Slider", its fill following the value). It comes with the application, not with the assets,
// which are unpacked only after it is up.
constexpr const char* kUpdateScreen = R"({
  "name": "UpdateUI", "layer": "UI",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
  "children": [
    {"name": "Text", "layer": "UI",
     "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0.5], "sizeDelta": [1000, 40], "anchoredPosition": [0, 130]},
     "components": [{"type": "Text", "fields": {"text": "", "fontSize": 26, "alignment": "MiddleCenter",
                                                "color": [0.85, 0.9, 1, 1], "richText": false,
                                                "raycastTarget": false}}]},
    {"name": "Slider", "layer": "UI",
     "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0.5], "sizeDelta": [800, 18], "anchoredPosition": [0, 90]},
     "components": [{"type": "Slider", "fields": {"interactable": false, "minValue": 0, "maxValue": 1, "value": 0,
                                                  "fillRect": {"$ref": "Slider/Fill Area/Fill"}}}],
     "children": [
       {"name": "Background", "layer": "UI",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
        "components": [{"type": "Image", "fields": {"color": [0.16, 0.17, 0.25, 1], "raycastTarget": false}}]},
       {"name": "Fill Area", "layer": "UI",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [-6, -6], "anchoredPosition": [0, 0]},
        "children": [
          {"name": "Fill", "layer": "UI",
           "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
           "components": [{"type": "Image", "fields": {"color": [0.98, 0.78, 0.25, 1], "raycastTarget": false}}]}
        ]}
     ]}
  ]
})";

// The screen under the UI root canvas "Canvas" (at the scene's top when there is none); a bare
// object with the two children when the template cannot be read.
engine::GameObject* MakeUpdateScreen() {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    engine::Transform* parent = canvas ? &canvas->GetTransform() : nullptr;
    std::string error;
    // In the template both children are placed by their centres above the bottom edge: the text,
    // 40 high at 130, spans 110 to 150 and the bar, 18 high at 90, spans 81 to 99, so they do not
    // overlap. The -6 of "Fill Area" leaves 3 units of background on each side of the fill.
    if (std::optional<engine::TemplateNode> tree = engine::ParseTemplateText(kUpdateScreen, &error))
        return engine::InstantiateTree(*tree, "UpdateUI", parent);
    engine::Log::Error("update screen: its template cannot be read: " + error);
    engine::GameObject* screen = engine::GameObject::Create("UpdateUI", parent);
    // The names must match those UpdateUI::Awake looks up. These children carry no widgets, so it
    // logs a warning and no text or bar is drawn, but start-up goes on.
    engine::GameObject::Create("Text", &screen->GetTransform());
    engine::GameObject::Create("Slider", &screen->GetTransform());
    return screen;
}

}  // namespace

StartObjects PlaceStartObjects() {
    StartObjects objects;
    objects.messageCenter = engine::GameObject::Create("MessageCenter");
    // Without this the pump would be destroyed together with the start scene.
    engine::Object::DontDestroyOnLoad(objects.messageCenter);
    objects.messageCenter->AddComponent<MessageCenter>();

    objects.soundPlay = engine::GameObject::Create("SoundPlay");
    engine::Object::DontDestroyOnLoad(objects.soundPlay);
    objects.soundPlay->AddComponent<SoundPlay>();

    objects.updateScreen = MakeUpdateScreen();
    // Added after the children exist, since UpdateUI looks them up once, in Awake.
    objects.updateScreen->AddComponent<UpdateUI>();

    objects.drive = engine::GameObject::Create("Drive");
    objects.drive->AddComponent<Drive>();
    return objects;
}
