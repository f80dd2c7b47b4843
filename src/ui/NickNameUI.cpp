/*
 * Lets the player choose a nickname, typed or drawn at random from a loaded list, and sends it as
 * a rename request. A confirmed name is checked first; if it passes, the panel hides itself and
 * takes over the shared error slot, so that an error code brings it back before the code goes on
 * to the previous handler. That handler must be put back exactly once, either when an error
 * arrives or when the panel is destroyed. The login hook at the end only forwards finished input
 * and frame updates to actions set from outside.
 */
#include "ui/NickNameUI.h"

#include <chrono>
#include <memory>
#include <random>

#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/Utf8.h"

#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "foundation/SoundManager.h"
#include "foundation/WordCheck.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "ui/Login.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kNameList = "Text/username.txt";
constexpr const char* kNameField = "NickNameUI/nicknameLayer/nicknama_bg/input_nickname";

// The error slot's handler before a rename started watching it.
MainThreadCallBack& SavedErrorHandler() {
    // One slot shared by all panels, because the static StopWatchingRenameError restores the
    // handler even when the panel is gone.
    static MainThreadCallBack saved;
    return saved;
}

// Splits at each comma without trimming and keeps empty pieces: "a,b," gives "a", "b" and "". An
// empty text gives one empty name, so the result has at least one entry.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(',', start);
        names.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return names;
        start = end + 1;
    }
}

}  // namespace

bool NickNameUI::isChinese(char32_t c) {
    return c >= 0x4E00 && c <= 0x9FA5;
}

bool NickNameUI::checkString(const std::string& str) {
    // Code points above U+FFFF are surrogate pairs in UTF-16, never inside the range.
    for (const char32_t c : engine::DecodeUtf8(str)) {
        if (isChinese(c))
            return true;
    }
    return false;
}

// The order decides the answer: a lone space is Illegal, not TooShort, and an empty text is
// reported as Empty before the length test could call it TooShort. A null words skips the word
// check only.
NickNameCheck CheckNickName(const std::string& text, WordCheck* words) {
    if ((words != nullptr && words->IsIllegal(text)) || text.find(' ') != std::string::npos)
        return NickNameCheck::Illegal;
    if (text.empty())
        return NickNameCheck::Empty;
    // Counts UTF-16 units, so a character above U+FFFF counts as 2 and alone meets the minimum. A
    // single character in the isChinese range lowers the limit from 12 to 7: "abcdefgh" (8)
    // passes, while the same length with one such character is TooLong.
    const std::size_t length = engine::Utf16Length(text);
    const std::size_t longest = NickNameUI::checkString(text) ? 7 : 12;
    if (length > longest)
        return NickNameCheck::TooLong;
    if (length < 2)
        return NickNameCheck::TooShort;
    return NickNameCheck::Ok;
}

void NickNameUI::Start() {
    engine::Ref<NickNameUI> self(this);
    // The list arrives later or not at all; until then nickArray is unset and the random button
    // does nothing.
    LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
        kNameList, [self](std::shared_ptr<engine::TextAsset> list) {
            NickNameUI* panel = self.Get();
            if (panel == nullptr)
                return;
            if (!list) {
                engine::Log::Info("\n===== nickarray was null: ");
                return;
            }
            panel->nickArray = SplitNames(list->Text());
            engine::Log::Info(fmt::format("\n===== nickarray length ======: {}", panel->nickArray->size()));
        });
    // If the path is not found, m_InputField keeps whatever value it already has.
    if (engine::Transform* field = GetTransform().Find(kNameField))
        m_InputField = field->GetGameObject().GetComponent<engine::InputField>();
}

void NickNameUI::OnDestroy() {
    // A panel destroyed while still watching, as after a rename without an error, has to hand the
    // slot back, or its own handler would stay there.
    if (m_Watching)
        StopWatchingRenameError();
    HotFixBehaviour::OnDestroy();
}

void NickNameUI::onRandomEvent() {
    // Also protects the range below: size() - 1 on an empty list would wrap round to a huge index.
    if (!nickArray || nickArray->empty())
        return;
    std::mt19937 random(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Both ends are included: 100 names give indices 0 to 99.
    std::uniform_int_distribution<std::size_t> pick(0, nickArray->size() - 1);
    const std::size_t index = pick(random);
    const std::string& name = (*nickArray)[index];
    engine::Log::Info(fmt::format("the random index is :{} ,nickname：{}", index, name));
    if (m_InputField)
        m_InputField->SetText(name);
    SoundManager::GetInstance().PlaySound("press");
}

void NickNameUI::onConfirmEvent() {
    UserData::GetInstance().SetIsFirstLogin(true);
    SoundManager::GetInstance().PlaySound("press");
    const std::string text = m_InputField ? m_InputField->GetText() : std::string();
    engine::Log::Info("======= m_InputField.text.... ========" + text);
    UIManager& ui = UIManager::GetInstance();
    // Rejected names leave the panel open. Illegal text stays in the field for editing, while a
    // name of the wrong length is cleared.
    switch (CheckNickName(text, &WordCheck::GetInstance())) {
        case NickNameCheck::Illegal:
            engine::Log::Info(" === 昵称存在非法字符！");
            ui.ShowToastUI("昵称存在非法字符!");
            return;
        case NickNameCheck::Empty:
            engine::Log::Info(" === 昵称不能为空！");
            ui.ShowToastUI("昵称不能为空!");
            return;
        case NickNameCheck::TooLong:
            ui.ShowToastUI("昵称长度超出，请重新输入!");
            if (m_InputField)
                m_InputField->SetText("");
            return;
        case NickNameCheck::TooShort:
            ui.ShowToastUI("昵称长度太短，请重新输入!");
            if (m_InputField)
                m_InputField->SetText("");
            return;
        case NickNameCheck::Ok:
            break;
    }
    if (engine::Transform* panel = GetTransform().Find("NickNameUI"))
        panel->GetGameObject().SetActive(false);
    GetGameObject().SetActive(false);
    engine::Log::Info("======= LoginUI.userId ========" + Login::userName);
    // The watcher goes in before the request is sent, so an early error already finds it.
    WatchRenameError();
    RequestManager::ReNameRequest(text, true);
}

void NickNameUI::onCloseEvent() {
    if (engine::Transform* panel = GetTransform().Find("NickNameUI"))
        panel->GetGameObject().SetActive(false);
    SoundManager::GetInstance().PlaySound("press");
}

void NickNameUI::WatchRenameError() {
    // Runs before the slot is read, so a handler registered by this call is the one saved and
    // cannot replace the watcher later.
    RequestManager::EnsureRegistered();
    UserHelper& helper = UserHelper::GetInstance();
    // On a repeated call the slot already holds a watcher; saving that would lose the original
    // handler and make the watcher forward to another watcher.
    if (!m_Watching)
        SavedErrorHandler() = helper.GetCallBack(EmitType::ERRORCODE);
    m_Watching = true;
    engine::Ref<NickNameUI> self(this);
    helper.AddCallBack(
        EmitType::ERRORCODE,
        [self](std::any code) {
            // Copied first, because StopWatchingRenameError empties the saved slot and the code
            // still has to be forwarded below.
            const MainThreadCallBack saved = SavedErrorHandler();
            StopWatchingRenameError();
            if (NickNameUI* panel = self.Get()) {
                // Without this reset OnDestroy would stop watching a second time and remove the
                // handler just restored, with nothing saved to put back.
                panel->m_Watching = false;
                panel->GetGameObject().SetActive(true);
                if (engine::Transform* nick = panel->GetTransform().Find("NickNameUI"))
                    nick->GetGameObject().SetActive(true);
            }
            if (saved)
                saved(std::move(code));
        },
        true);
}

// Clears the error slot and puts the saved handler back, leaving the save empty. If none was
// saved, the slot stays empty.
void NickNameUI::StopWatchingRenameError() {
    UserHelper& helper = UserHelper::GetInstance();
    helper.RemoveCallBack(EmitType::ERRORCODE);
    if (MainThreadCallBack saved = std::exchange(SavedErrorHandler(), nullptr))
        helper.AddCallBack(EmitType::ERRORCODE, std::move(saved), true);
}

void LoginUI::Start() {
    if (engine::Transform* field = GetTransform().Find("nicknameLayerBg/nicknameLayer/input_nickname"))
        m_InputField = field->GetGameObject().GetComponent<engine::InputField>();
    if (engine::InputField* field = m_InputField.Get()) {
        engine::Ref<LoginUI> self(this);
        // The action is looked up when editing ends, so it may be set or changed after Start;
        // without one the text is ignored.
        field->onEndEdit.AddListener([self](const std::string& text) {
            if (LoginUI* hook = self.Get(); hook && hook->m_CommitInputAction)
                hook->m_CommitInputAction(text);
        });
    }
}

void LoginUI::Update() {
    if (m_UpdateLoginAction)
        m_UpdateLoginAction();
}

void NickNameUI::RegisterType() {
    // The strings are the names by which the registry exposes these members, so they have to be
    // kept when a C++ name changes.
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<NickNameUI>("NickNameUI")
        .Field("m_InputField", &NickNameUI::m_InputField)
        .Method("onRandomEvent", &NickNameUI::onRandomEvent)
        .Method("onConfirmEvent", &NickNameUI::onConfirmEvent)
        .Method("onCloseEvent", &NickNameUI::onCloseEvent);
    registry.Register<LoginUI>("LoginUI");
}
