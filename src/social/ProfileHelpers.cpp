/*
 * Helpers around player profiles: they open the profile screen, check typed text, turn counts into
 * star rows, and fill objects with loaded pictures and stars. Loads can end after their target is
 * gone, so the callbacks hold weak handles. FillStarRow also numbers its fills, so that stars from
 * an earlier fill are thrown away.
 */
#include "social/ProfileHelpers.h"

#include <any>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "data/UserDetailInfo.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/WordCheck.h"
#include "net/RequestManager.h"
#include "ui/UIManager.h"

void RaiseUserInfo(const std::shared_ptr<UserDetailInfo>& info) {
    EventsDispatcher::TriggerEvent(NormalEvent::GetOtherUserInfo, std::any(info));
}

void OpenUserProfile(std::int64_t uid, std::int64_t iconId, std::string name, bool sex,
                     std::optional<std::string> entryUI) {
    RequestManager::GetUserDetailInfo(uid, iconId, std::move(name), sex,
                                      [entryUI = std::move(entryUI)](std::shared_ptr<UserDetailInfo> info) {
                                          // The event is raised from the callback given to
                                          // ShowUserInfoUI and not straight away; info is captured
                                          // by value to stay alive until then.
                                          UIManager::GetInstance().ShowUserInfoUI(
                                              entryUI, [info] { RaiseUserInfo(info); });
                                      });
}

// Takes the low 32 bits as a signed number and adds 1 in 64 bits, so the largest id cannot
// overflow. The 0 in the path is fixed text and no padding: id 0 gives portrait_01, id 9 gives
// portrait_010.
std::string PortraitPath(std::int64_t iconId) {
    const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(iconId & 0xFFFFFFFF));
    return fmt::format("Textures/ui/avatar/portrait_0{}.png", static_cast<std::int64_t>(id) + 1);
}

namespace {

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u3000';
}

}  // namespace

// Works on code points, so the full-width space U+3000, three bytes in UTF-8, is compared as one
// character. Text of blanks alone gives an empty string.
std::string TrimBlank(std::string_view text) {
    const std::vector<char32_t> points = engine::DecodeUtf8(text);
    std::size_t first = 0, last = points.size();
    while (first < last && IsBlank(points[first]))
        ++first;
    while (last > first && IsBlank(points[last - 1]))
        --last;
    return engine::EncodeUtf8(std::vector<char32_t>(points.begin() + static_cast<std::ptrdiff_t>(first),
                                                    points.begin() + static_cast<std::ptrdiff_t>(last)));
}

// An illegal word or a plain space is reported before any length. Lengths are UTF-16 units: text
// that passes the Chinese check may have up to 7, with no lower bound here, other text 2 to 12.
TextCheck CheckNickname(std::string_view name) {
    const std::string text(name);
    if (WordCheck::GetInstance().IsIllegal(text) || text.find(' ') != std::string::npos)
        return TextCheck::Illegal;
    const std::size_t length = engine::Utf16Length(text);
    if (IsChineseCheck::GetInstance().checkString(text))
        return length <= 7 ? TextCheck::Accepted : TextCheck::TooLong;
    if (length >= 13)
        return TextCheck::TooLong;
    if (length <= 1)
        return TextCheck::TooShort;
    return TextCheck::Accepted;
}

// Both limits are inclusive, and no text is too short.
TextCheck CheckSignature(std::string_view text) {
    const std::string value(text);
    if (WordCheck::GetInstance().IsIllegal(value))
        return TextCheck::Illegal;
    const std::size_t length = engine::Utf16Length(value);
    const std::size_t limit = IsChineseCheck::GetInstance().checkString(value) ? 46 : 90;
    return length <= limit ? TextCheck::Accepted : TextCheck::TooLong;
}

std::optional<std::int64_t> ParsePlayerId(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Tests before multiplying, so value never overflows: after 922337203685477580 a digit 7
        // still fits and gives the 64-bit maximum, while an 8 is refused.
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The tier name matters just above 9: a count of 12 gives {1, true} for the tier named here and
// {9, false} for others.
StarRow TierStarRow(std::int64_t count, std::string_view tierName) {
    if (count <= 0)
        return {};
    if (count <= 9)
        return {static_cast<int>(count), false};
    if (tierName == "超神")
        return {1, true};
    return {9, false};
}

StarRow RankStarRow(std::int64_t count) {
    if (count <= 0)
        return {};
    if (count > 9)
        return {9, true};
    return {static_cast<int>(count), false};
}

// Switches to the single flagged star at 9 already, where TierStarRow and RankStarRow still give
// nine plain ones.
StarRow BestTierStarRow(std::int64_t count) {
    if (count <= 0)
        return {};
    if (count >= 9)
        return {1, true};
    return {static_cast<int>(count), false};
}

void ClearChildren(engine::GameObject* container, std::string_view keepName) {
    if (!container)
        return;
    engine::Transform& t = container->GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        engine::GameObject& child = t.GetChild(i)->GetGameObject();
        if (keepName.empty() || child.Name() != keepName)
            engine::Object::Destroy(&child);
    }
}

void FillStarRow(engine::GameObject* container, int count, const std::shared_ptr<ArrivalToken>& token,
                 float scaleZ, std::string_view keepName) {
    ClearChildren(container, keepName);
    // If a fill of 5 is followed by a fill of 3 before its stars arrive, the first 5 no longer
    // match the current generation and are destroyed, so the row ends with 3 and not 8.
    const std::uint64_t generation = token->Next();
    engine::Ref<engine::GameObject> row(container);
    std::weak_ptr<ArrivalToken> weak = token;
    for (int i = 0; i < count; ++i) {
        LoadManager::CreateInstanceAutoRelease(kStarTemplate,
                                               [row, weak, generation, scaleZ](engine::GameObject* star) {
                                                   if (!star)
                                                       return;
                                                   const auto live = weak.lock();
                                                   if (!row || !live || !live->IsCurrent(generation)) {
                                                       engine::Object::Destroy(star);
                                                       return;
                                                   }
                                                   star->GetTransform().SetParent(&row->GetTransform(), true);
                                                   star->GetTransform().SetLocalScale({1.0f, 1.0f, scaleZ});
                                               });
    }
}

// A failed load leaves the present sprite in place, and done then runs just when always is set. If
// the image is gone by then, nothing runs.
void LoadSpriteInto(engine::Image* image, const std::string& path, std::function<void(engine::Image&)> done,
                    bool always) {
    engine::Ref<engine::Image> target(image);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        path, [target, done = std::move(done), always](std::shared_ptr<engine::Sprite> sprite) {
            if (!target)
                return;
            if (sprite)
                target->SetOverrideSprite(sprite);
            if (done && (sprite || always))
                done(*target);
        });
}

// Gives null for a missing root or path, which lets SetShown skip objects that a layout lacks.
engine::GameObject* FindObject(const engine::GameObject* root, std::string_view path) {
    if (!root)
        return nullptr;
    engine::Transform* t = root->GetTransform().Find(path);
    return t ? &t->GetGameObject() : nullptr;
}

void SetLabel(const engine::GameObject* root, std::string_view path, std::string text) {
    if (auto* label = FindIn<engine::Text>(root, path))
        label->SetText(std::move(text));
}

void SetShown(const engine::GameObject* root, std::string_view path, bool shown) {
    if (engine::GameObject* object = FindObject(root, path))
        object->SetActive(shown);
}
