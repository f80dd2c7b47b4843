// Shared by the chat and mail screen tests: the screen templates read from the source tree's assets
// into the test loader, a chat database in a folder of its own per test, and small lookups.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include "data/UserData.h"
#include "ui/ScreenTestSupport.h"

// Reads "Prefabs/UI/<rel>" of the assets into the loader under that path.
inline void AddTemplate(HeldLoader& loader, const std::string& path) {
    std::ifstream file(std::string(CLIENT_ASSETS_DIR) + "/" + path);
    ASSERT_TRUE(file) << path;
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto node = engine::ParseTemplateText(text.str(), &error);
    ASSERT_TRUE(node) << path << ": " << error;
    loader.Templates[path] = *node;
}

// The persistent folder and the player's uid of one test; both put back afterwards. Each test
// takes a uid of its own (the run's chat store starts again for another account).
class ScopedPlayer {
public:
    static std::int64_t NextUid() {
        static std::int64_t next = 7'100'000'000;
        return ++next;
    }
    explicit ScopedPlayer(std::int64_t uid = NextUid(), std::string name = "tester") {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("chat-screens-" + std::to_string(std::random_device{}()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        m_SavedPath = engine::Application::PersistentDataPath();
        m_SavedUid = UserData::GetInstance().Uid();
        m_SavedName = UserData::GetInstance().Name();
        engine::Application::SetPersistentDataPath(m_Folder.string());
        UserData::GetInstance().SetUid(uid);
        UserData::GetInstance().SetName(std::move(name));
    }
    ~ScopedPlayer() {
        UserData::GetInstance().SetUid(m_SavedUid);
        UserData::GetInstance().SetName(m_SavedName);
        engine::Application::SetPersistentDataPath(m_SavedPath);
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    const std::filesystem::path& Folder() const { return m_Folder; }

private:
    std::filesystem::path m_Folder;
    std::string m_SavedPath;
    std::int64_t m_SavedUid = 0;
    std::optional<std::string> m_SavedName;
};

// The text of the label at path under object ("" when there is none).
inline std::string TextOf(const engine::GameObject& object, std::string_view path) {
    engine::Transform* child = path.empty() ? &object.GetTransform() : object.GetTransform().Find(path);
    if (child == nullptr)
        return {};
    const auto* text = child->GetGameObject().GetComponent<engine::Text>();
    return text ? text->GetText() : std::string();
}
