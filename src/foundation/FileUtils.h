// FileUtils: resource paths of the client's pictures (for the asset loader), the data-folder path
// of a resource file, and three folder and file helpers (full file-system paths).
//
// The icon paths of skins, weapons and fragments need their table rows. Those live in the game
// data layer, which installs the three name lookups below at start-up (data/FileUtilsLookups.h);
// until then, and for an id without a row, those icons have no path.
//
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class FileUtils {
public:
    FileUtils() = delete;

    // The table names an icon path is built from: a skin's Skinname (by skin id), a weapon's
    // Texture (by weapon id), a fragment's texture (by fragment id); none when there is no row.
    struct RowNames {
        std::function<std::optional<std::string>(std::int32_t id)> skinName;
        std::function<std::optional<std::string>(std::int32_t id)> weaponTexture;
        std::function<std::optional<std::string>(std::int32_t id)> debrisTexture;
    };
    static void SetRowNames(RowNames names);

    // Ability index -> icon path (1 hp ... 6 defense).
    static const std::map<std::int32_t, std::string> AbilityPathDic;

    // The icon of an item by its kind (ItemType) and id: coins, diamonds, props, skins, weapons,
    // axes 730 to 732 and fragments; none for the other kinds and ids. For props, skins and weapons
    // an id of 0 gives the empty string.
    static std::optional<std::string> GetItemTexturePath(std::int32_t type, std::int32_t id);
    // "Textures/ui/avatar/portrait_0" + index + ".png".
    static std::string GetHeadTexPath(std::int32_t index);
    // The small badge of a rank tier (0 to 11); none outside the tier table.
    static std::optional<std::string> GetDanSmallTexPath(std::int32_t index);
    static std::string GetSexTexPath(bool boy);
    // Gold, silver and copper for ranks 1 to 3; none otherwise.
    static std::optional<std::string> GetRankImage(std::int32_t rank);
    // The application's data folder + "/Resources/" + filepath.
    static std::string ConsistResourcePath(const std::string& filepath);

    // Deletes every file below path and every subfolder, and path itself when dself. Folder by
    // folder (name order): its files first, action(i / n) after deleting the i-th (from 0) of its n
    // files, then each subfolder the same way. A link is deleted as a file: nothing outside path
    // is touched. False when path is not a folder (nothing is reported) or something could not be
    // deleted (the rest is still deleted).
    static bool DeleteDirectory(const std::string& path, bool dself,
                                const std::function<void(float)>& action = nullptr);
    // Makes the folder (with its parents) when it is missing. True when the folder is there after
    // the call.
    static bool IsDicExist(const std::string& path);
    // 0 when path + ".asset" does not exist; otherwise the smallest n >= 1 for which
    // path + "_" + n + ".asset" does not exist (the first free numbered name).
    static std::int32_t IsFileExist(const std::string& path);
};
