// Small drawing helpers of the activity window, the gift view and the season reward: find a child
// by slash path, set its text, show or hide it, enable its button, load a picture onto its image,
// grow a panel in.
//
// Every helper takes the object it starts from and does nothing (logging nothing) when a child or
// a component is missing: templates that lack an optional child keep working. Pictures load through
// LoadManager's auto-release form; the image is held weakly, so a picture that arrives after its
// image is gone is dropped.
//
// Thread: main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine

namespace activity {

// The child at path under root ("" is root itself), or none.
engine::GameObject* Child(engine::GameObject* root, std::string_view path);
engine::GameObject* Child(engine::Transform* root, std::string_view path);

void SetText(engine::GameObject* root, std::string_view path, const std::string& text);
std::string GetText(engine::GameObject* root, std::string_view path);
void SetActive(engine::GameObject* root, std::string_view path, bool active);
// The Button of the child: its interactable flag.
void SetInteractable(engine::GameObject* root, std::string_view path, bool interactable);
bool IsInteractable(engine::GameObject* root, std::string_view path);
// Loads the picture at picture onto the child's Image as its override sprite (at its own size when
// nativeSize); a missing picture leaves the image as it is.
void SetPicture(engine::GameObject* root, std::string_view path, const std::string& picture,
                bool nativeSize = false);
void SetPicture(engine::Image* image, const std::string& picture, bool nativeSize = false);

// Scales the object from `from` to (1, 1, 1) in seconds with the out-back ease (linked to it).
void GrowIn(engine::GameObject& object, engine::Vector3 from, float seconds);

}  // namespace activity
