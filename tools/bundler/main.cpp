// bundler --content <assets folder> --out <Res folder> [--description <bundles.json>]
//         [--package <folder> [--version <number>]]
//
// With --package it also writes the asset package into that folder: "Assetbundle.zip" (the Res
// folder, encrypted with the build setting's archive password), "VersionFile.json" and
// "MD5File.json".
#include <cstdio>
#include <string>
#include <string_view>

#include "bundler/Bundler.h"
#include "bundler/Package.h"
#include "settings/BuildSettings.h"

// Exit codes: 0 when all went well, 1 when the build or the packaging failed, 2 for a bad command
// line. Messages about problems go to stderr, the success lines to stdout.
int main(int argc, char** argv) {
    std::string content;
    std::string out;
    std::string description;
    std::string package;
    std::string version = "1.0";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own step then
        // lands on the next option. Returns false if the option was the last argument.
        auto next = [&](std::string& target) {
            if (i + 1 >= argc) {
                return false;
            }
            target = argv[++i];
            return true;
        };
        // The && calls next only for the option that matched. An unknown option and a missing
        // value both leave ok false; a repeated option keeps its last value.
        bool ok = (arg == "--content" && next(content)) || (arg == "--out" && next(out)) ||
                  (arg == "--description" && next(description)) || (arg == "--package" && next(package)) ||
                  (arg == "--version" && next(version));
        if (!ok) {
            std::fprintf(stderr,
                         "usage: bundler --content <folder> --out <folder> [--description <file>] [--package "
                         "<folder> [--version <number>]]\n");
            return 2;
        }
    }
    if (content.empty() || out.empty()) {
        std::fprintf(stderr,
                     "usage: bundler --content <folder> --out <folder> [--description <file>] [--package "
                     "<folder> [--version <number>]]\n");
        return 2;
    }
    // An empty description makes this overload use bundles.json in the content folder.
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
    // Packaging reads the folder just built, so it must follow a successful build. Without
    // --package, a given --version has no effect.
    if (!package.empty()) {
        std::string error;
        if (!bundler::WritePackage(out, package, version, settings::kArchivePassword, &error)) {
            std::fprintf(stderr, "bundler: error: %s\n", error.c_str());
            return 1;
        }
        std::printf("bundler: package of version %s written to %s\n", version.c_str(), package.c_str());
    }
    return 0;
}
