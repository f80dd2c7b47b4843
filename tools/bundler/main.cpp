// bundler --content <assets folder> --out <Res folder> [--description <bundles.json>]
#include <cstdio>
#include <string>
#include <string_view>

#include "bundler/Bundler.h"

int main(int argc, char** argv) {
    std::string content;
    std::string out;
    std::string description;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto next = [&](std::string& target) {
            if (i + 1 >= argc) {
                return false;
            }
            target = argv[++i];
            return true;
        };
        bool ok = (arg == "--content" && next(content)) || (arg == "--out" && next(out)) ||
                  (arg == "--description" && next(description));
        if (!ok) {
            std::fprintf(stderr, "usage: bundler --content <folder> --out <folder> [--description <file>]\n");
            return 2;
        }
    }
    if (content.empty() || out.empty()) {
        std::fprintf(stderr, "usage: bundler --content <folder> --out <folder> [--description <file>]\n");
        return 2;
    }
    bundler::BuildResult result = bundler::BuildBundles(content, out, description);
    for (const auto& warning : result.warnings) {
        std::fprintf(stderr, "bundler: warning: %s\n", warning.c_str());
    }
    for (const auto& error : result.errors) {
        std::fprintf(stderr, "bundler: error: %s\n", error.c_str());
    }
    if (!result.ok) {
        return 1;
    }
    std::printf("bundler: %zu bundles and the manifest written to %s\n", result.manifest.size(), out.c_str());
    return 0;
}
