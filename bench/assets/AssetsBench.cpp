// Loading many small assets through the loader, and instantiating a large template.
#include <filesystem>
#include <fstream>
#include <random>

#include <benchmark/benchmark.h>

#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include "bundler/Bundler.h"
#include "foundation/AssetsPath.h"
#include "foundation/GlobalManager.h"
#include "foundation/LoadAssetBundles.h"
#include "foundation/LoadManager.h"
#include "foundation/ResourceManager.h"

namespace {

namespace fs = std::filesystem;

// Times two costs of the asset layer under a live engine: loading text assets by path from bundles
// on disk until their callbacks have come, and building an object hierarchy from a template. The
// load benchmark takes its content from a helper that writes and bundles it on first use, and each
// iteration begins with a reset resource manager and a new engine. The template benchmark
// registers its component type, assembles the node tree once and removes each instance with the
// clock stopped.
constexpr int kBundles = 10;
constexpr int kAssetsPerBundle = 100;

// Content of 10 folder bundles of 100 small text assets each, bundled once into <data>/Res.
const fs::path& BundledData() {
    // The lambda runs on the first call only, so when the benchmark function is entered again with
    // another iteration count it reuses the same directory.
    static const fs::path data = [] {
        std::random_device rd;
        fs::path root = fs::temp_directory_path() / ("h5-bench-" + std::to_string(rd()));
        for (int b = 0; b < kBundles; ++b) {
            fs::create_directories(root / "content" / ("Pack" + std::to_string(b)));
            for (int a = 0; a < kAssetsPerBundle; ++a) {
                // The stream is a temporary, closed at the end of the statement, so each file is
                // complete before the bundler reads it.
                std::ofstream(root / "content" / ("Pack" + std::to_string(b)) /
                              ("item" + std::to_string(a) + ".txt"))
                    << "asset " << b << "/" << a;
            }
        }
        std::string folders;
        for (int b = 0; b < kBundles; ++b) {
            // A comma goes before each name but the first: "Pack0" and then ,"Pack1".
            folders += (b ? ",\"Pack" : "\"Pack") + std::to_string(b) + "\"";
        }
        std::ofstream(root / "content" / "bundles.json") << "{\"folders\": [" << folders << "]}";
        auto result = bundler::BuildBundles((root / "content").string(), (root / "data" / "Res").string());
        if (!result.ok) {
            std::abort();
        }
        return root / "data";
    }();
    return data;
}

void BM_Load1000AssetsFrom10Bundles(benchmark::State& state) {
    engine::Log::SetConsoleOutput(false);
    engine::Application::SetPersistentDataPath(BundledData().string());
    AssetsPath::Instance().Reset();
    // Built ahead of the loop so that string work stays out of the timing; a path looks like
    // Pack3/item7.txt.
    std::vector<std::string> paths;
    for (int b = 0; b < kBundles; ++b) {
        for (int a = 0; a < kAssetsPerBundle; ++a) {
            paths.push_back("Pack" + std::to_string(b) + "/item" + std::to_string(a) + ".txt");
        }
    }
    for (auto _ : state) {
        // This reset, the engine's construction and its destruction at the end of the body all
        // count toward the measured time.
        ResourceManager::Reset();
        engine::Engine engine;
        auto* loader = engine::GameObject::Create("Loader")->AddComponent<LoadAssetBundles>();
        LoadManager::SetLoadAsset(loader);
        // Counts non-null assets only. The callbacks hold it by reference, and the wait below
        // keeps it in scope until they have come.
        std::size_t arrived = 0;
        for (const auto& path : paths) {
            LoadManager::LoadResource<engine::TextAsset>(path,
                                                         [&](auto asset) { arrived += asset != nullptr; });
        }
        while (arrived < paths.size()) {
            engine.Tick(1.0f / 30);
        }
        for (const auto& path : paths) {
            LoadManager::ReleaseResource(path);
        }
        GlobalManager::TimerOne().Update(1000);
        // The loader sits on an object of this iteration's engine, which ends with the loop body,
        // so the manager's pointer is cleared first.
        LoadManager::SetLoadAsset(nullptr);
    }
    ResourceManager::Reset();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
BENCHMARK(BM_Load1000AssetsFrom10Bundles)->Unit(benchmark::kMillisecond);

struct Marker : engine::Component {
    int value = 0;
    engine::Ref<engine::GameObject> target;
};

void BM_Instantiate200ObjectTemplate(benchmark::State& state) {
    engine::Log::SetConsoleOutput(false);
    engine::ComponentRegistry::Instance()
        .Register<Marker>("Marker")
        .Field("value", &Marker::value)
        .Field("target", &Marker::target);
    // A root, 18 rows of 10 cells and one extra object: 200 objects.
    engine::TemplateNode root;
    root.name = "List";
    for (int row = 0; row < 18; ++row) {
        engine::TemplateNode rowNode;
        rowNode.name = "Row" + std::to_string(row);
        for (int cell = 0; cell < 10; ++cell) {
            engine::TemplateNode cellNode;
            cellNode.name = "Cell" + std::to_string(cell);
            cellNode.position = {float(cell), float(row), 0};
            // All 180 cells point at the same cell. The path starts below the root, so "List" is
            // not part of it.
            cellNode.components.push_back(
                {"Marker", {{"value", cell}, {"target", {{"$ref", "Row0/Cell0"}}}}, {}});
            rowNode.children.push_back(std::move(cellNode));
        }
        root.children.push_back(std::move(rowNode));
    }
    // The nodes so far are 1 + 18 + 180 = 199, so one pass brings the tree to the 200 that the
    // item count below relies on.
    while (engine::CountTemplateNodes(root) < 200) {
        engine::TemplateNode extra;
        extra.name = "Extra";
        root.children.push_back(extra);
    }
    engine::Template source("List", std::make_shared<const engine::TemplateNode>(std::move(root)));
    engine::Engine engine;
    for (auto _ : state) {
        engine::GameObject* made = engine::InstantiateTemplate(source);
        benchmark::DoNotOptimize(made);
        // The destroy and the zero-length tick run with the clock stopped, leaving
        // InstantiateTemplate as the work measured.
        state.PauseTiming();
        engine::Object::Destroy(made);
        engine.Tick(0.0f);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Instantiate200ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
