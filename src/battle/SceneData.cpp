/*
 * Reads a map's point lists from JSON and keeps them for the battle. ParseScenePoints fills a
 * local ScenePoints through ReadList, which converts each coordinate with ReadNumber, and a
 * failure at any level discards the whole result. The caller hands a good result to AddPoints,
 * which appends it to the single SceneData instance, so ClearAll must run between two maps.
 */
#include "battle/SceneData.h"

#include <charconv>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace {

// Text must be a number from its first to its last character: "1.5" reads as 1.5, while " 1.5",
// "+1.5" and "1.5m" are refused. The decimal separator is a point whatever the locale.
std::optional<float> ReadNumber(const nlohmann::json& value) {
    if (value.is_number())
        return value.get<float>();
    if (!value.is_string())
        return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    float number = 0.0f;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return number;
}

bool ReadList(const nlohmann::json& document, const char* key, std::vector<engine::Vector2>& out,
              std::string* why) {
    const auto it = document.find(key);
    if (it == document.end())
        return true;
    if (!it->is_array()) {
        if (why)
            *why = std::string(key) + " is not an array";
        return false;
    }
    for (const auto& point : *it) {
        std::optional<float> x, y;
        if (point.is_object() && point.contains("x") && point.contains("y")) {
            x = ReadNumber(point["x"]);
            y = ReadNumber(point["y"]);
        }
        if (!x || !y) {
            if (why)
                *why = std::string("a point of ") + key + " has no decimal x and y";
            return false;
        }
        // Points before a malformed one are already in out when the read fails, so a caller must
        // discard the list on false.
        out.push_back(engine::Vector2{*x, *y});
    }
    return true;
}

}  // namespace

std::optional<ScenePoints> ParseScenePoints(std::string_view text, std::string* why) {
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // so fails the next check.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) {
        if (why)
            *why = "not a JSON object";
        return std::nullopt;
    }
    ScenePoints points;
    // The lists are read in order and the first failure stops the rest, so why describes that
    // first problem.
    if (!ReadList(document, "ResPoints", points.ResPoints, why) ||
        !ReadList(document, "RebornPoints", points.RebornPoints, why) ||
        !ReadList(document, "ItemPoints", points.ItemPoints, why))
        return std::nullopt;
    return points;
}

SceneData& SceneData::GetInstance() {
    static SceneData* instance = new SceneData();  // lives for the run
    return *instance;
}

std::optional<engine::Vector2> SceneData::RebornPoint(std::int64_t index) const {
    // The range is checked on the 64-bit value before the cast. With four points, 1 to 4 are
    // accepted and 4 reads element 3; 0 and 5 give none.
    if (index < 1 || index > static_cast<std::int64_t>(RebornPoints.size()))
        return std::nullopt;
    return RebornPoints[static_cast<std::size_t>(index - 1)];
}

void SceneData::AddPoints(const ScenePoints& points) {
    ResPoints.insert(ResPoints.end(), points.ResPoints.begin(), points.ResPoints.end());
    RebornPoints.insert(RebornPoints.end(), points.RebornPoints.begin(), points.RebornPoints.end());
    SkillItemPoints.insert(SkillItemPoints.end(), points.ItemPoints.begin(), points.ItemPoints.end());
}

void SceneData::ClearAll() {
    Name.reset();
    MinPos = engine::Vector3{};
    MaxPos = engine::Vector3{};
    RebornPoints.clear();
    ResPoints.clear();
    SkillItemPoints.clear();
}
