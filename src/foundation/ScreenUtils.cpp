/*
 * Flattens a transform on wide screens.
 */
#include "foundation/ScreenUtils.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

void ScreenUtils::SetScale(engine::Transform& t) {
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    engine::Log::Info(fmt::format("============width:{0},height:{1}=============", width, height));
    // Integer division drops the fraction: 2340 / 1080 gives 2 and height 0.87, while 1920 / 1080
    // gives 1 and full size.
    t.SetLocalScale(width / height == 2 ? engine::Vector3{1.0f, 0.87f, 1.0f}
                                        : engine::Vector3{1.0f, 1.0f, 1.0f});
}
