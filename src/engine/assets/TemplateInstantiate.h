// Making scene objects from templates and scenes.
//
// Components are added by registered type name (ComponentRegistry) and their fields applied from the
// template; {"$ref": "a/b"} values resolve to objects of the same instance, asset values through the
// open bundles (AssetField.h). A node with a "rect" gets the registered "RectTransform" type with the
// fields anchorMin, anchorMax, pivot, sizeDelta and anchoredPosition3D (the rect's anchoredPosition
// with the node's position z; the UI module registers the type with RegisterUIComponents).
// Handlers are connected through the event binders below. Everything is built with the new root
// inactive, so every Awake and OnEnable runs after all objects, components and fields exist; then the
// root takes the template's active flag.
//
// An unknown component type, a field of the wrong shape, an unresolved reference or an unbound event
// is logged as a warning and skipped; the rest of the object is still made.
//
// Main thread only; needs a current Engine. Returned objects belong to the scene tree.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// Connects a template handler to an event of a component. The binder registered for
// (type name, event name) is called with the source component and the call to make when the event
// fires (a PersistentCall, ComponentRegistry.h: it finds the target component by type name at that
// time and runs its method by name, nothing once the target is gone; it converts to
// std::function<void()>, and a holder that keeps it as data can point a clone's copy at the clone).
using EventBinder = std::function<void(Component& source, PersistentCall call)>;

class TemplateEvents {
public:
    static void Register(std::string componentType, std::string event, EventBinder binder);
    static const EventBinder* Find(std::string_view componentType, std::string_view event);
    static void Clear();  // tests
};

// Makes a new object from a template under parent (a root of the active scene when null), named the
// template's name + "(Clone)". Returns it.
GameObject* InstantiateTemplate(const Template& source, Transform* parent = nullptr);
// The same from a bare tree; the new object is named name.
GameObject* InstantiateTree(const TemplateNode& root, std::string name, Transform* parent = nullptr);

// Fills a scene with the objects of a scene asset (each child of its root becomes a root object,
// names unchanged).
void BuildScene(const SceneAsset& source);

// Installs the scene resolver that finds scenes in open scene bundles by name (case ignored), so
// SceneManager::LoadScene("Start") builds the scene "Start" of an open bundle.
void InstallBundleSceneResolver();

}  // namespace engine
