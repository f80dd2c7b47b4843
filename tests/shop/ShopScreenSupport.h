// Headless shop screens: the sample tables, the shop's components registered, and every template of
// assets/Prefabs/UI/Shop served by the test loader (pictures arrive as none).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include "ShopTestSupport.h"
#include "data/FileUtilsLookups.h"
#include "shop/ShopServices.h"
#include "shop/ShopWidgets.h"
#include "ui/ScreenTestSupport.h"

// Every template of assets/Prefabs/UI/Shop (not its subfolders) into the loader, by resource path.
inline void LoadShopTemplates(HeldLoader& loader) {
    // CLIENT_ASSETS_DIR comes from the build, so the result doesn't depend on the working
    // directory.
    const std::filesystem::path dir = std::filesystem::path(CLIENT_ASSETS_DIR) / "Prefabs/UI/Shop";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".prefab")
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        auto node = engine::ParseTemplateText(text.str(), &error);
        // A fatal assertion leaves only this function: the test is marked failed, but the caller's
        // set-up goes on with the templates stored so far.
        ASSERT_TRUE(node) << entry.path() << ": " << error;
        // The key is the full resource path, such as Prefabs/UI/Shop/GoodsUI.prefab, the same
        // string that Make builds from a bare name.
        loader.Templates["Prefabs/UI/Shop/" + entry.path().filename().string()] = *node;
    }
}

class ShopScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        shoptest::LoadSampleTables();
        InstallShopServices();
        InstallFileUtilsLookups();
        m_Loader.Synchronous = true;
        LoadShopTemplates(m_Loader);
        // The player model is one object shared by the tests of a program, so each test starts
        // from a known bag: items 1 and 2, both with count 0.
        shoptest::SetBag({{1, 0}, {2, 0}});
    }

    // An instance of a shop template under the root canvas.
    engine::GameObject* Make(const std::string& name) {
        const auto found = m_Loader.Templates.find("Prefabs/UI/Shop/" + name + ".prefab");
        // ASSERT_NE can't be used in a function that returns a value, so the failure is recorded
        // here and null is returned separately.
        EXPECT_NE(found, m_Loader.Templates.end()) << name;
        if (found == m_Loader.Templates.end())
            return nullptr;
        return engine::InstantiateTree(found->second, name + "(Clone)", &m_Canvas->GetTransform());
    }

    static std::string TextOf(const engine::GameObject* root, const char* path) {
        auto* text = root != nullptr ? shop::Find<engine::Text>(root->GetTransform(), path) : nullptr;
        return text != nullptr ? text->GetText() : std::string("<none>");
    }
    // Reads the object's own flag, not its parents'. A missing object also counts as inactive, so
    // false alone doesn't prove that the object exists.
    static bool ActiveOf(const engine::GameObject* root, const char* path) {
        engine::GameObject* o = root != nullptr ? shop::Child(root->GetTransform(), path) : nullptr;
        return o != nullptr && o->ActiveSelf();
    }
    int Requests(const std::string& path) const {
        int n = 0;
        for (const auto& p : m_Loader.Requested)
            n += p == path ? 1 : 0;
        return n;
    }
};
