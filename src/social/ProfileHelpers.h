// Helpers shared by the profile, social, rank and chat screens: opening a player's profile, the
// portrait picture, the checks of typed nicknames, signatures and player ids, the star rows of the
// tier displays, and a token that lets a screen drop asynchronous arrivals it no longer wants.
//
// Thread: main thread only (they log, load and talk to the screen manager).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class Image;
}

class UserDetailInfo;

// Opens the profile of a player: asks the server for the profile (getavatar with the uid) and, on the
// reply, opens the profile screen with entryUI (the opener's name: "socialui", "rankui", "chatui",
// "userinfo"; none for the main screen's head button) and hands it the record through the event
// "GetOtherUserInfo". The record keeps uid, iconId, name and sex as given. An error reply opens
// nothing (the error dialog shows instead).
void OpenUserProfile(std::int64_t uid, std::int64_t iconId, std::string name, bool sex,
                     std::optional<std::string> entryUI);
// Raises "GetOtherUserInfo" with the record (std::any holding std::shared_ptr<UserDetailInfo>).
void RaiseUserInfo(const std::shared_ptr<UserDetailInfo>& info);

// The portrait picture of a portrait id: "Textures/ui/avatar/portrait_0{n + 1}.png", n the low 32
// bits of iconId (ids 0 to 7 give portrait_01 to portrait_08).
std::string PortraitPath(std::int64_t iconId);

// Text that the player typed, trimmed of white space (ASCII blanks, tabs, line breaks and U+3000) at
// both ends.
std::string TrimBlank(std::string_view text);

// The verdict on a typed nickname or signature.
enum class TextCheck { Accepted, Illegal, TooLong, TooShort };
// A nickname (already trimmed): Illegal when it holds a word of the word filter or a blank " ";
// with a Chinese character (U+4E00 to U+9FA5) 1 to 7 UTF-16 units are accepted (8 and more are too
// long); without one 2 to 12 units (13 and more too long, 0 and 1 too short).
TextCheck CheckNickname(std::string_view name);
// A signature: Illegal when it holds a word of the word filter; with a Chinese character up to 46
// UTF-16 units, without one up to 90 (the empty text included); longer ones are too long.
TextCheck CheckSignature(std::string_view text);

// A player id typed into the find field: one or more ASCII digits '0' to '9' (leading zeros allowed)
// whose value fits a signed 64-bit integer. Anything else (empty text, blanks, signs, other digits
// such as full-width ones, an overflow) is none.
std::optional<std::int64_t> ParsePlayerId(std::string_view text);

// How a star row shows a star count: this many star pictures, and the count as a number beside them
// when showNumber is set. Counts below 0 show nothing.
struct StarRow {
    int stars = 0;
    bool showNumber = false;
    bool operator==(const StarRow&) const = default;
};
// The find result and the rank row view: 0 to 9 stars as stars; 10 or more one star and the number
// under the top tier "超神", exactly 9 stars under any other tier.
StarRow TierStarRow(std::int64_t count, std::string_view tierName);
// The rank list rows: up to 9 stars as stars; above 9, nine stars and the number.
StarRow RankStarRow(std::int64_t count);
// The best tier of the profile's statistics page: up to 8 stars as stars; 9 or more one star and the
// number.
StarRow BestTierStarRow(std::int64_t count);

// The generation of a screen's pending asynchronous work. Next() starts a new generation (every
// earlier token becomes stale); an arrival carries the token it was requested with and does its work
// only while IsCurrent(token).
class ArrivalToken {
public:
    std::uint64_t Next() { return ++m_Generation; }
    std::uint64_t Current() const { return m_Generation; }
    bool IsCurrent(std::uint64_t token) const { return token == m_Generation; }

private:
    std::uint64_t m_Generation = 0;
};

// Empties the star row container (destroying every child whose name is not keepName, when given),
// starts a new generation of token, then requests `count` instances of the star template
// "Prefabs/UI/Rank/ImgStar.prefab". Each star that arrives while the container lives and the
// generation is still current goes under the container at local scale (1, 1, scaleZ); a stale or
// orphaned arrival is destroyed. So a second fill while stars are loading leaves only its own stars.
// The token is shared with the pending arrivals, so it may go before them.
void FillStarRow(engine::GameObject* container, int count, const std::shared_ptr<ArrivalToken>& token,
                 float scaleZ = 1.0f, std::string_view keepName = {});
// Destroys every child of the container (whose name is not keepName, when given).
void ClearChildren(engine::GameObject* container, std::string_view keepName = {});

// Loads the sprite at path (auto-release) and, when it arrives while the image lives, sets it as
// the image's override sprite and then runs done (when given). A missing picture changes nothing
// and done does not run, unless always is set (then done runs with the image unchanged).
void LoadSpriteInto(engine::Image* image, const std::string& path,
                    std::function<void(engine::Image&)> done = nullptr, bool always = false);

// The component T of the object at path below root; none when either is missing.
template <class T>
T* FindIn(const engine::GameObject* root, std::string_view path) {
    if (!root)
        return nullptr;
    engine::Transform* t = path.empty() ? &root->GetTransform() : root->GetTransform().Find(path);
    return t ? t->GetGameObject().GetComponent<T>() : nullptr;
}
// The object at path below root; none when either is missing.
engine::GameObject* FindObject(const engine::GameObject* root, std::string_view path);
// Sets the text of the Text at path below root (nothing when it is missing).
void SetLabel(const engine::GameObject* root, std::string_view path, std::string text);
// Activates or deactivates the object at path below root (nothing when it is missing).
void SetShown(const engine::GameObject* root, std::string_view path, bool shown);

// The star template.
inline constexpr const char* kStarTemplate = "Prefabs/UI/Rank/ImgStar.prefab";
