/*
 * Connects the screen service interface to the UIManager singleton and sets up that connection at
 * start-up. Screens holds no state: each method fetches the manager and passes its arguments on,
 * so callers need to know only IScreenService. InstallScreenServices registers the component types
 * and creates the manager before it installs the adapter, so a call coming through the service
 * finds both ready.
 */
#include "ui/ScreenServices.h"

#include "foundation/ScreenService.h"
#include "ui/Dialogs.h"
#include "ui/Login.h"
#include "ui/MainUI.h"
#include "ui/UIComponents.h"
#include "ui/UIManager.h"

namespace {

class Screens final : public IScreenService {
public:
    void ShowUI(UIType type, std::any param) override {
        UIManager::GetInstance().ShowUI(type, std::move(param));
    }
    void HideUI(UIType type) override { UIManager::GetInstance().HideUI(type); }
    void ShowBusyingUI(bool isshow, std::string_view type) override {
        UIManager::GetInstance().ShowBusyingUI(isshow, type);
    }
    void ShowTipsOneUI(std::string text, std::optional<std::string> btntext,
                       std::function<void()> btnaction) override {
        UIManager::GetInstance().ShowTipsOneUI(std::move(text), std::move(btntext), std::move(btnaction));
    }
    void LoadingLoginUI(std::function<void()> action) override {
        UIManager::GetInstance().LoadingLoginUI(std::move(action));
    }
    void ShowMainUI(std::function<void()> action) override {
        UIManager::GetInstance().ShowMainUI(std::move(action));
    }
    void ShowNoticeUI() override { UIManager::GetInstance().ShowNoticeUI(); }
    void RemoveAllUI() override { UIManager::GetInstance().RemoveAllUI(); }
    UIType CurrentUI() const override { return UIManager::GetInstance().CurrentUI(); }
};

}  // namespace

void InstallScreenServices() {
    // Static because Install receives its address and the object must outlive this function; a
    // repeated call passes the same object again.
    static Screens screens;
    RegisterDialogComponents();
    RegisterUIComponentsOfScreens();
    Login::RegisterType();
    MainUI::RegisterType();
    UIManager::GetInstance();  // "ShowUI" and "HideUI" reach the manager from now on
    ScreenService::Install(&screens);
}
