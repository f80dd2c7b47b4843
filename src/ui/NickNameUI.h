// The nickname panel of a first login (the login screen's child "NickNameUI"; the component sits on
// the login screen object itself): the player types or draws a name, it is checked, and the rename
// request finishes the first login. LoginUI is an input hook for a nickname field that only a
// hot-fix script gives work to.
//
// Thread: main thread only. Lifetime: the components belong to the login screen's object.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/InputField.h"

#include "foundation/HotFixBehaviour.h"

class WordCheck;

// The outcome of the nickname checks, in the order they run.
enum class NickNameCheck { Ok, Illegal, Empty, TooLong, TooShort };

// Checks a nickname: a listed word (words, when given) or a space ' ' is Illegal; then Empty; then
// longer than 7 UTF-16 units for a name with a unit in U+4E00..U+9FA5 (12 for any other) is
// TooLong; fewer than 2 units is TooShort.
NickNameCheck CheckNickName(const std::string& text, WordCheck* words);

class NickNameUI : public HotFixBehaviour {
public:
    NickNameUI() : HotFixBehaviour("NickNameUI") {}

    // The random-name list ("Text/username.txt", split at ','), none until it has arrived.
    std::optional<std::vector<std::string>> nickArray;
    engine::Ref<engine::InputField> m_InputField;

    void onRandomEvent();
    void onConfirmEvent();
    void onCloseEvent();

    // True when a UTF-16 unit of str lies in U+4E00..U+9FA5.
    static bool checkString(const std::string& str);
    static bool isChinese(char32_t c);

    static void RegisterType();

protected:
    void Awake() override { Init(); }
    void Start() override;
    void OnDestroy() override;

private:
    // Until the rename reply arrives, an error reply brings the login screen and this panel back
    // (the error dialog then shows over them instead of over nothing).
    void WatchRenameError();
    static void StopWatchingRenameError();
    bool m_Watching = false;
};

// A nickname field's hooks: m_CommitInputAction on the field's end of edit, m_UpdateLoginAction once
// per frame; unset (nothing in the client sets them), it does nothing.
class LoginUI : public HotFixBehaviour {
public:
    LoginUI() : HotFixBehaviour("LoginUI") {}

    engine::Ref<engine::InputField> m_InputField;
    std::function<void(const std::string&)> m_CommitInputAction;
    std::function<void()> m_UpdateLoginAction;

protected:
    void Awake() override { Init(); }
    void Start() override;
    void Update() override;
};
