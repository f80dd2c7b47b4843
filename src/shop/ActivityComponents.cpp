/*
 * Registers the activity components under the names that templates use, together with the fields
 * and handlers reachable by string. The SignInOfWeek bindings sit in a helper template; the other
 * components are registered directly.
 */
#include "shop/ActivityComponents.h"

#include "engine/core/ComponentRegistry.h"

#include "shop/GiftViewMethod.h"
#include "shop/SeasonRewardMethod.h"
#include "shop/SignInOfWeek.h"
#include "shop/SignInRow.h"
#include "shop/TaskRow.h"

namespace {

// The template-bound handlers of the window, for both the window and the grid type.
template <class T>
void BindWindow(engine::ComponentRegistry& registry, const char* name) {
    // The strings are separate from the C++ identifiers: renaming a member does not rename its
    // binding, so templates that refer to the old string keep working only while the string stays.
    registry.Register<T>(name)
        .Field("slidebar", &T::slidebar)
        .Method("onTaskEvent", &T::onTaskEvent)
        .Method("onSigninEvent", &T::onSigninEvent)
        .Method("onGrewEvent", &T::onGrewEvent)
        .Method("onCloseEvent", &T::onCloseEvent)
        .Method("onGet3DayGift", &T::onGet3DayGift)
        .Method("onGet5DayGift", &T::onGet5DayGift)
        .Method("onGet7DayGift", &T::onGet7DayGift);
}

}  // namespace

void RegisterActivityComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    BindWindow<SignInOfWeek>(registry, "SignInOfWeek");
    // This row, TaskRow and GiftViewMethod expose only their type name; no field or method is
    // bound for them here.
    registry.Register<SignInRow>("SignInRow");
    registry.Register<TaskRow>("TaskRow");
    registry.Register<GiftViewMethod>("GiftViewMethod");
    registry.Register<SeasonRewardMethod>("SeasonRewardMethod")
        .Field("stars", &SeasonRewardMethod::stars)
        .Method("OnGetRewardEvent", &SeasonRewardMethod::OnGetRewardEvent);
}
