// The battle's own content for headless tests: a loader that serves templates, text files and scenes
// from the repository's assets/ folder (CLIENT_ASSETS_DIR), completing every load inside the call.
//
// Templates (.prefab) are instantiated from their files, text files (.json, .txt) arrive as text
// assets, "Scene/<name>" builds assets/Scene/<name>.scene (a scene whose file is missing switches to
// an empty scene of that name). Anything else, or a file that is not there, arrives as none. Every
// request and every reference given back is counted by path. Main thread only.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Scene.h"

#include "foundation/ILoadAsset.h"

#ifndef CLIENT_ASSETS_DIR
#error "CLIENT_ASSETS_DIR must name the repository's assets folder"
#endif

class ContentLoader final : public ILoadAsset {
public:
    std::map<std::string, int> Requested;  // path -> loads asked for
    std::map<std::string, int> Released;   // path -> references given back
    std::vector<std::string> Scenes;       // scene paths in load order
    // Text served instead of the file of that path.
    std::map<std::string, std::string> TextOverrides;

    static std::optional<std::string> ReadFile(const std::string& path) {
        std::ifstream file(std::filesystem::path(CLIENT_ASSETS_DIR) / path, std::ios::binary);
        if (!file)
            return std::nullopt;
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void LoadInstance(const std::string& filename, InstanceAction action) override {
        ++Requested[filename];
        std::optional<engine::TemplateNode> node;
        if (const auto text = ReadFile(filename))
            node = engine::ParseTemplateText(*text, nullptr);
        if (!node) {
            action(-1, filename, nullptr);
            return;
        }
        engine::GameObject* object = engine::InstantiateTree(*node, node->name + "(Clone)");
        action(object->InstanceId(), filename, object);
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction) override {
        LoadInstance(filename, std::move(action));
    }
    void LoadAssetProgress(const std::string& filename, std::optional<engine::AssetKind>, AssetAction action,
                           ProgressAction) override {
        ++Requested[filename];
        std::shared_ptr<engine::Asset> asset;
        const bool isText = filename.ends_with(".json") || filename.ends_with(".txt");
        std::optional<std::string> text;
        if (const auto it = TextOverrides.find(filename); it != TextOverrides.end())
            text = it->second;
        else if (isText)
            text = ReadFile(filename);
        if (text)
            asset = std::make_shared<engine::TextAsset>(
                filename, std::vector<std::uint8_t>(text->begin(), text->end()));
        if (action)
            action(asset);
    }
    void LoadScene(const std::string& filename, std::function<void()> action, ProgressAction) override {
        ++Requested[filename];
        Scenes.push_back(filename);
        const std::string name = filename.substr(filename.rfind('/') + 1);
        std::shared_ptr<engine::SceneAsset> scene;
        if (const auto text = ReadFile("Scene/" + name + ".scene")) {
            if (auto root = engine::ParseTemplateText(*text, nullptr))
                scene = std::make_shared<engine::SceneAsset>(
                    name, std::make_shared<const engine::TemplateNode>(std::move(*root)));
        }
        engine::SceneManager::RegisterSceneBuilder(name, [scene](engine::Scene&) {
            if (scene)
                engine::BuildScene(*scene);
        });
        engine::SceneManager::LoadScene(name);
        if (action)
            action();
    }
    void ReleaseRef(const std::string& filename, bool) override { ++Released[filename]; }
};
