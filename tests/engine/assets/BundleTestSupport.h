// Test helpers: a temporary folder, content files, PNG pictures and bundles made by the bundler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "bundler/Bundler.h"
#include "support/TempDir.h"

namespace testsupport {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a width x height PNG whose every pixel is (r, g, b, 255).
inline void WritePng(const fs::path& path, int width, int height, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b) {
    fs::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = r;
            row[x * 4 + 1] = g;
            row[x * 4 + 2] = b;
            row[x * 4 + 3] = 255;
        }
    }
    ASSERT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

// Runs the bundler over content into out and expects success.
inline bundler::BuildResult Bundle(const fs::path& content, const fs::path& out,
                                   const std::string& description) {
    WriteFile(content / "bundles.json", description);
    bundler::BuildResult result = bundler::BuildBundles(content.string(), out.string());
    for (const auto& error : result.errors) {
        ADD_FAILURE() << "bundler: " << error;
    }
    EXPECT_TRUE(result.ok);
    return result;
}

}  // namespace testsupport
