/*
 * Captures the screen and saves it, reporting either the error or the path.
 */
#include "foundation/ScreenShot.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Capture.h"

void ScreenShot::Start() {
    std::string error;
    const auto picture = engine::CaptureScreen(&error);
    const std::string path = (std::filesystem::path(engine::Application::DataPath()) / "test.png").string();
    // The null test runs first, so a failed capture is never dereferenced.
    if (!picture || !engine::SavePng(*picture, path, &error)) {
        engine::Log::Error("ScreenShot: " + error);
        return;
    }
    engine::Log::Info("ScreenShot: " + path);
}
