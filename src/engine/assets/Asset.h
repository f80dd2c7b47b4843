// Assets held in bundles: the kinds a bundle can carry and their in-memory forms.
//
// Ownership: assets are shared (std::shared_ptr). A bundle keeps the assets loaded from it while it
// is open; whoever else holds one keeps it valid after the bundle is closed, so a picture that is
// already shown never dangles.
// Thread: an asset is immutable once made and may be read from any thread; making one happens on
// the main thread (bundle loads).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

enum class AssetKind { Template, Sprite, Material, Text, AudioClip, Scene, Manifest };

// The kind's word in a bundle's index ("template", "sprite", ...).
const char* AssetKindName(AssetKind kind);
std::optional<AssetKind> AssetKindFromName(std::string_view name);

class Asset {
public:
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // The name the asset has in its bundle, case kept (lookups ignore case).
    const std::string& Name() const { return m_Name; }
    AssetKind Kind() const { return m_Kind; }
    // The bundle the asset was loaded from (empty for assets made in code).
    const std::string& BundleName() const { return m_BundleName; }

protected:
    Asset(std::string name, AssetKind kind) : m_Name(std::move(name)), m_Kind(kind) {}

private:
    friend class AssetBundle;
    std::string m_Name;
    AssetKind m_Kind;
    std::string m_BundleName;
};

// A text file or raw bytes ("Json/config.dat.bytes", Lua scripts, tables).
class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes)
        : Asset(std::move(name), AssetKind::Text), m_Bytes(std::move(bytes)) {}
    static constexpr AssetKind kKind = AssetKind::Text;

    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }
    // The bytes as text (UTF-8, as stored).
    std::string Text() const { return std::string(m_Bytes.begin(), m_Bytes.end()); }

private:
    std::vector<std::uint8_t> m_Bytes;
};

// A decoded picture: 8-bit RGBA, rows top to bottom, Width() * Height() * 4 bytes.
class Sprite final : public Asset {
public:
    Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
        : Asset(std::move(name), AssetKind::Sprite),
          m_Width(width),
          m_Height(height),
          m_Rgba(std::move(rgba)) {}
    static constexpr AssetKind kKind = AssetKind::Sprite;

    // Size in pixels.
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const std::vector<std::uint8_t>& Rgba() const { return m_Rgba; }

private:
    int m_Width;
    int m_Height;
    std::vector<std::uint8_t> m_Rgba;
};

// A sound kept as its encoded bytes until the audio layer plays it.
class AudioClip final : public Asset {
public:
    // format: the file extension it came with, lower case, without dot ("mp3", "ogg", "wav").
    AudioClip(std::string name, std::string format, std::vector<std::uint8_t> bytes)
        : Asset(std::move(name), AssetKind::AudioClip),
          m_Format(std::move(format)),
          m_Bytes(std::move(bytes)) {}
    static constexpr AssetKind kKind = AssetKind::AudioClip;

    const std::string& Format() const { return m_Format; }
    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::string m_Format;
    std::vector<std::uint8_t> m_Bytes;
};

// A material: a shader name, a tint and free properties; its main texture is a sprite of the same
// bundle or of an open bundle, resolved when the material is loaded (none when it was not found).
//
// File form (JSON): {"shader": "Sprites/Default", "color": [r, g, b, a],
//                    "texture": {"bundle": "atlas/x", "name": "icon"}, "properties": {...}}
class Material final : public Asset {
public:
    Material(std::string name, std::string shader, std::vector<float> color, nlohmann::json properties,
             std::shared_ptr<const Sprite> mainTexture)
        : Asset(std::move(name), AssetKind::Material),
          m_Shader(std::move(shader)),
          m_Color(std::move(color)),
          m_Properties(std::move(properties)),
          m_MainTexture(std::move(mainTexture)) {}
    static constexpr AssetKind kKind = AssetKind::Material;

    const std::string& Shader() const { return m_Shader; }
    // Four components 0..1 (white when the file gives none).
    const std::vector<float>& Color() const { return m_Color; }
    const nlohmann::json& Properties() const { return m_Properties; }
    const std::shared_ptr<const Sprite>& MainTexture() const { return m_MainTexture; }

private:
    std::string m_Shader;
    std::vector<float> m_Color;
    nlohmann::json m_Properties;
    std::shared_ptr<const Sprite> m_MainTexture;
};

}  // namespace engine
