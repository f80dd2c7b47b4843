// A test loader that serves templates from a HeldLoader and the placeholder pictures the build draws
// (Art/ui/...) for "Textures/ui/..." paths, so pictures of screens show their art. Main thread.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SpriteDecoder.h"

#include "foundation/ILoadAsset.h"
#include "ui/ScreenTestSupport.h"

// Splits loading between two sources: templates, scenes and releases are forwarded to the
// HeldLoader given at construction, while asset requests are answered here from PNG files on disk.
// An asset request runs its action before it returns, so a caller has its picture, or a null
// sprite, at once. The HeldLoader is kept by reference and must outlive this object.
class ShopPictureLoader final : public ILoadAsset {
public:
    ShopPictureLoader(HeldLoader& templates, std::string artDir)
        : m_Templates(templates), m_ArtDir(std::move(artDir)) {}
    void LoadInstance(const std::string& filename, InstanceAction action) override {
        m_Templates.LoadInstance(filename, std::move(action));
    }
    void LoadInstance(const std::string& filename, InstanceAction action, ProgressAction progress) override {
        m_Templates.LoadInstance(filename, std::move(action), std::move(progress));
    }
    void LoadAssetProgress(const std::string& path, std::optional<engine::AssetKind>, AssetAction action,
                           ProgressAction) override {
        std::shared_ptr<engine::Sprite> sprite;
        const std::string prefix = "Textures/";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: Textures/ui/a.png is read from ui/a.png under m_ArtDir.
        if (path.rfind(prefix, 0) == 0) {
            std::ifstream file(m_ArtDir + "/" + path.substr(prefix.size()), std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
            std::string error;
            // A file that can't be opened gives an empty vector; decoding is then skipped and the
            // sprite stays null.
            if (!bytes.empty())
                sprite = engine::DecodePngSprite(path, bytes, &error);
        }
        if (action)
            action(sprite);
    }
    void LoadScene(const std::string& filename, std::function<void()> action,
                   ProgressAction progress) override {
        m_Templates.LoadScene(filename, std::move(action), std::move(progress));
    }
    void ReleaseRef(const std::string& filename, bool unload) override {
        m_Templates.ReleaseRef(filename, unload);
    }

private:
    HeldLoader& m_Templates;
    std::string m_ArtDir;
};
