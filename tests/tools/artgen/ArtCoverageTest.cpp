// Every picture the shipped content names resolves: a template's or scene's {"$asset": ...} and a
// picture path written out in the client's code are either a file of assets/ or one the build draws
// (Art/ui/<x> is packed as Textures/ui/<x>, as scripts/play and the end-to-end walk pack it).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsPicture(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    return ext == ".png" || ext == ".jpg";
}

// Where a content path is found: assets/ itself, or the drawn pictures under Textures/ui.
bool Resolves(const std::string& path) {
    if (fs::is_regular_file(fs::path(CLIENT_ASSETS_DIR) / path))
        return true;
    const std::string drawn = "Textures/ui/";
    return path.rfind(drawn, 0) == 0 &&
           fs::is_regular_file(fs::path(CLIENT_ART_DIR) / "ui" / path.substr(drawn.size()));
}

void CollectReferences(const nlohmann::json& value, std::set<std::string>& out) {
    if (value.is_object()) {
        const auto it = value.find("$asset");
        if (it != value.end() && it->is_string() && IsPicture(it->get<std::string>()))
            out.insert(it->get<std::string>());
        for (const auto& [key, child] : value.items())
            CollectReferences(child, out);
    } else if (value.is_array()) {
        for (const auto& child : value)
            CollectReferences(child, out);
    }
}

std::string Missing(const std::set<std::string>& paths) {
    std::string missing;
    for (const auto& path : paths)
        if (!Resolves(path))
            missing += "\n  " + path;
    return missing;
}

}  // namespace

TEST(ArtCoverageTest, EveryPictureOfTheTemplatesAndScenesIsShippedOrDrawn) {
    std::set<std::string> referenced;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CLIENT_ASSETS_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".prefab" && ext != ".scene"))
            continue;
        ++files;
        const auto parsed = nlohmann::json::parse(ReadAll(entry.path()), nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << entry.path() << " is not JSON";
        CollectReferences(parsed, referenced);
    }
    ASSERT_GT(files, 100u) << "the shipped templates were found";
    ASSERT_FALSE(referenced.empty());
    EXPECT_EQ(Missing(referenced), "") << "pictures named by templates or scenes that nothing provides";
}

TEST(ArtCoverageTest, EveryPicturePathWrittenInTheCodeIsShippedOrDrawn) {
    // Whole paths as the code writes them ("Textures/ui/end/gold.png"); paths built from a
    // pattern with {} are covered by the table below.
    const std::regex literal(R"re("((?:Textures|Atlas)/[^"{}]*\.png)")re");
    std::set<std::string> referenced;
    for (const auto& entry : fs::recursive_directory_iterator(CLIENT_SOURCE_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string text = ReadAll(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator();
             ++it)
            referenced.insert((*it)[1].str());
    }
    ASSERT_GT(referenced.size(), 50u) << "the code's picture paths were found";
    // The profile's tabs and buttons, named from its folder and a state.
    for (const char* name : {"home_page_on", "home_page_off", "game_on", "game_off", "duanwei_button_on",
                             "duanwei_button_off", "data_button_on", "data_button_off"})
        referenced.insert(std::string("Textures/ui/userinfo/") + name + ".png");
    EXPECT_EQ(Missing(referenced), "") << "pictures the code loads that nothing provides";
}

// A death shows the dying skin's effect, "Prefabs/effects/Death/" + the skin row's Deathid: every
// skin of the table (type 1) has its template in a folder the content packs.
TEST(ArtCoverageTest, EveryDeathEffectOfTheSkinTableIsShipped) {
    std::istringstream rows(ReadAll(fs::path(CLIENT_ASSETS_DIR) / "tables" / "skin.tsv"));
    std::vector<std::string> header;
    std::set<std::string> effects;
    for (std::string line; std::getline(rows, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        const auto column = [&](const char* name) {
            const auto at = std::find(header.begin(), header.end(), name);
            const auto i = static_cast<std::size_t>(at - header.begin());
            return i < cells.size() ? cells[i] : std::string();
        };
        if (column("Type") == "1")
            effects.insert(column("Deathid"));
    }
    ASSERT_GE(effects.size(), 20u) << "the skins were read";
    std::string missing;
    for (const std::string& effect : effects)
        if (!fs::is_regular_file(fs::path(CLIENT_ASSETS_DIR) / "Prefabs/effects/Death" /
                                 (effect + ".prefab")))
            missing += "\n  " + effect;
    EXPECT_EQ(missing, "") << "death effects without a template";
    const auto bundles = nlohmann::json::parse(ReadAll(fs::path(CLIENT_ASSETS_DIR) / "bundles.json"));
    const auto& folders = bundles["folders"];
    EXPECT_NE(std::find(folders.begin(), folders.end(), "Prefabs/effects/Death"), folders.end())
        << "the effects' folder is packed";
}
