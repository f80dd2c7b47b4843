/*
 * Builds picture paths as plain strings, without checking that the picture exists, and offers a
 * few folder and file helpers. Icons named by table rows go through the lookups that SetRowNames
 * stores in one shared object, so the install must come before the first such request. In the path
 * functions, none means there is no icon for the input.
 */
#include "foundation/FileUtils.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Application.h"

#include "foundation/GlobalData.h"

namespace {

// A local static is built on the first call, so SetRowNames works even during the start-up of
// other static objects.
FileUtils::RowNames& Names() {
    static FileUtils::RowNames names;
    return names;
}

// The row name of `id`, or none when the lookup is not installed or finds no row.
std::optional<std::string> RowName(const std::function<std::optional<std::string>(std::int32_t)>& lookup,
                                   std::int32_t id) {
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    return lookup ? lookup(id) : std::nullopt;
}

}  // namespace

const std::map<std::int32_t, std::string> FileUtils::AbilityPathDic = {
    {1, "Textures/ui/gaming/attribute_hp.png"},       {2, "Textures/ui/gaming/attribute_speed.png"},
    {3, "Textures/ui/gaming/attribute_attack.png"},   {4, "Textures/ui/gaming/attribute_scope.png"},
    {5, "Textures/ui/gaming/attribute_distance.png"}, {6, "Textures/ui/gaming/attribute_defense.png"},
};

void FileUtils::SetRowNames(RowNames names) {
    // Replaces all three lookups together: one left empty in names removes the one installed
    // before.
    Names() = std::move(names);
}

std::optional<std::string> FileUtils::GetItemTexturePath(std::int32_t type, std::int32_t id) {
    switch (type) {
        case 1:
            return "Textures/ui/mall/gold.png";
        case 2:
            return "Textures/ui/mall/diamond.png";
        case 5:
            // Other ids are not checked against a table: 12 gives "Textures/ui/skillprop/12.png".
            return id == 0 ? "" : fmt::format("Textures/ui/skillprop/{}.png", id);
        case 6: {
            // Answered before the lookup, so id 0 gives the empty string even while no lookup is
            // installed.
            if (id == 0) {
                return "";
            }
            const auto name = RowName(Names().skinName, id);
            return name ? std::optional<std::string>("Textures/ui/hero_skin/" + *name + ".png")
                        : std::nullopt;
        }
        case 7: {
            if (id == 0) {
                return "";
            }
            const auto name = RowName(Names().weaponTexture, id);
            return name ? std::optional<std::string>("Textures/ui/weapon/" + *name + ".png") : std::nullopt;
        }
        case 8:
            switch (id) {
                case 730:
                    return "Textures/ui/common/axe/Iron_axe_0.png";
                case 731:
                    return "Textures/ui/common/axe/Silver_axe_0.png";
                case 732:
                    return "Textures/ui/common/axe/Golden_axe_0.png";
                default:
                    return std::nullopt;
            }
        case 9: {
            // There is no shortcut for 0 here: that id goes to the lookup like the rest.
            const auto name = RowName(Names().debrisTexture, id);
            return name ? std::optional<std::string>(fmt::format("Textures/ui/debris/{0}.png", *name))
                        : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::string FileUtils::GetHeadTexPath(std::int32_t index) {
    // The 0 is fixed text, not padding: 3 gives portrait_03.png and 12 gives portrait_012.png.
    return fmt::format("Textures/ui/avatar/portrait_0{}.png", index);
}

std::optional<std::string> FileUtils::GetDanSmallTexPath(std::int32_t index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    // Unlike GlobalData::DanImage, this logs nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= GlobalData::DanImageArray.size()) {
        return std::nullopt;
    }
    return "Textures/ui/common/small_dan/" +
           std::string(GlobalData::DanImageArray[static_cast<std::size_t>(index)]) + ".png";
}

std::string FileUtils::GetSexTexPath(bool boy) {
    return boy ? "Textures/ui/common/common/boy.png" : "Textures/ui/common/common/girl.png";
}

std::optional<std::string> FileUtils::GetRankImage(std::int32_t rank) {
    switch (rank) {
        case 1:
            return "Textures/ui/common/common/gold.png";
        case 2:
            return "Textures/ui/common/common/silver.png";
        case 3:
            return "Textures/ui/common/common/copper.png";
        default:
            return std::nullopt;
    }
}

std::string FileUtils::ConsistResourcePath(const std::string& filepath) {
    return engine::Application::DataPath() + "/Resources/" + filepath;
}

bool FileUtils::DeleteDirectory(const std::string& path, bool dself,
                                const std::function<void(float)>& action) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link itself, so a path that is a link to a folder is refused.
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return false;
    std::vector<fs::path> entries;
    // Kept apart from ec, which later calls overwrite; a listing error must still make the result
    // false.
    std::error_code listed;
    for (const auto& entry : fs::directory_iterator(path, listed))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    std::vector<fs::path> files, folders;
    // Links to folders go into files, so the recursion below does not walk through them.
    for (const auto& entry : entries)
        (fs::is_directory(fs::symlink_status(entry, ec)) ? folders : files).push_back(entry);
    bool deleted = !listed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // remove stands on the left of && so that it still runs after an earlier failure; the
        // other way round, the first failure would stop the deleting.
        deleted = fs::remove(files[i], ec) && deleted;
        if (action)
            action(static_cast<float>(i) / static_cast<float>(files.size()));
    }
    // Each subfolder counts its own files, so the reported progress starts again from 0 there.
    for (const auto& folder : folders)
        deleted = DeleteDirectory(folder.string(), true, action) && deleted;
    // remove takes only an empty folder, so anything left inside makes this fail too.
    if (dself)
        deleted = fs::remove(path, ec) && deleted;
    return deleted;
}

bool FileUtils::IsDicExist(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The folder is checked afresh because create_directories returns false for one that already
    // exists. A plain file at path gives false.
    return std::filesystem::is_directory(path, ec);
}

std::int32_t FileUtils::IsFileExist(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path + ".asset", ec))
        return 0;
    std::int32_t n = 1;
    // Stops at the first gap: with _1 and _3 present but not _2, the result is 2.
    while (std::filesystem::exists(fmt::format("{}_{}.asset", path, n), ec))
        ++n;
    return n;
}
