/*
 * Turns lists of ability ids into pictures, either as pips in the rows of an attribute panel or as
 * a column of icons on a tile. Both paths filter the ids through onAddAttribute and then request
 * prefabs that arrive in callbacks. Those callbacks hold weak handles and copied values, not the
 * ShowAttribute, and destroy an instance whose target is gone. Panel drawings are also numbered in
 * a map shared by all ShowAttribute objects, so a redraw rejects pips still loading for the
 * previous one.
 */
#include "shop/ShowAttribute.h"

#include <map>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "foundation/LoadManager.h"
#include "shop/ShopWidgets.h"

namespace {

// The latest drawing of each panel node, by instance id: pips of an older one are dropped.
std::map<std::int32_t, std::uint64_t>& Drawings() {
    static std::map<std::int32_t, std::uint64_t> drawings;
    return drawings;
}

// One counter serves every panel and starts at 1, so two drawings never share a number, even when
// different ShowAttribute objects draw on the same panel.
std::uint64_t NextDrawing() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

// Keeps order and duplicates: {3, 9, 3} gives slots 2, 2 with count 2, and the 9 is counted as
// skipped.
ShowAttribute::IndexArray ShowAttribute::onAddAttribute(const std::vector<std::int32_t>& list) {
    IndexArray out;
    std::size_t skipped = 0;
    for (std::int32_t id : list) {
        if (id < 1 || id > 6) {
            ++skipped;
            continue;
        }
        // Goes on instead of stopping, so the warning reports every entry left out.
        if (out.count == kSlots) {
            ++skipped;
            continue;
        }
        out.slots[out.count++] = id - 1;
    }
    if (skipped > 0)
        engine::Log::Warning(
            fmt::format("attributes: {} of {} ability entries skipped (ids 1 to 6, at most {} shown)",
                        skipped, list.size(), kSlots));
    return out;
}

engine::Transform* ShowAttribute::RowContent(std::size_t index) const {
    if (!transform || index >= str_attribute.size())
        return nullptr;
    return transform->Find("Attribute/" + str_attribute[index] + "/Scroll View/Viewport/Content");
}

// Either list may be null and then adds nothing. Skin {1, 3} with flare {3} puts one pip in row 0
// and two in row 2.
void ShowAttribute::onSetAttribute(const std::vector<std::int32_t>* skin,
                                   const std::vector<std::int32_t>* flare, engine::Transform* panel) {
    const IndexArray a = skin != nullptr ? onAddAttribute(*skin) : IndexArray{};
    const IndexArray b = flare != nullptr ? onAddAttribute(*flare) : IndexArray{};
    transform = panel;
    if (panel == nullptr)
        return;
    // The number must be recorded before any pip is requested, because each request copies
    // m_Drawing and compares it with the map on arrival.
    m_Drawing = NextDrawing();
    Drawings()[panel->GetGameObject().InstanceId()] = m_Drawing;
    onRemoveAllItem();
    onShowAttributeValue(a);
    onShowAttributeValue(b);
}

void ShowAttribute::onRemoveAllItem() {
    for (std::size_t i = 0; i < str_attribute.size(); ++i) {
        engine::Transform* content = RowContent(i);
        if (content == nullptr)
            continue;
        // Counting upwards relies on Destroy leaving the child in place during the loop; if it
        // detached at once, every second child would be missed.
        for (std::size_t c = 0; c < content->ChildCount(); ++c)
            engine::Object::Destroy(&content->GetChild(c)->GetGameObject());
    }
}

void ShowAttribute::onShowAttributeValue(const IndexArray& indexes) {
    if (!transform)
        return;
    // The id is taken now because the callback may run after the panel is gone.
    const std::int32_t panelId = transform->GetGameObject().InstanceId();
    for (std::size_t i = 0; i < indexes.count; ++i) {
        engine::Transform* content = RowContent(static_cast<std::size_t>(indexes.slots[i]));
        if (content == nullptr)
            continue;
        engine::Ref<engine::Transform> row(content);
        const std::uint64_t drawing = m_Drawing;
        LoadManager::CreateInstanceAutoRelease(
            "Prefabs/UI/Pack/attributeValue.prefab", [row, drawing, panelId](engine::GameObject* pip) {
                if (pip == nullptr)
                    return;
                const auto latest = Drawings().find(panelId);
                if (!row || latest == Drawings().end() || latest->second != drawing) {
                    engine::Object::Destroy(pip);
                    return;
                }
                pip->GetTransform().SetParent(row.Get(), false);
                pip->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            });
    }
}

// Clears nothing first, so icons are added to what the tile already holds.
void ShowAttribute::onLoadAttributeImage(const std::vector<std::int32_t>* list, engine::Transform* tile) {
    transform = tile;
    if (list == nullptr || list->empty() || tile == nullptr)
        return;
    onLoadingAttribute(onAddAttribute(*list));
}

void ShowAttribute::onLoadingAttribute(const IndexArray& indexes) {
    if (!transform)
        return;
    for (std::size_t i = 0; i < indexes.count; ++i) {
        engine::Ref<engine::Transform> tile(transform.Get());
        const std::string icon = img_attributeArray[static_cast<std::size_t>(indexes.slots[i])];
        LoadManager::CreateInstanceAutoRelease(
            "Prefabs/UI/Pack/attributeImg.prefab", [tile, icon, i](engine::GameObject* image) {
                if (image == nullptr)
                    return;
                if (!tile) {
                    engine::Object::Destroy(image);
                    return;
                }
                image->SetName("img" + std::to_string(i));
                engine::Transform& t = image->GetTransform();
                t.SetParent(tile.Get(), false);
                t.SetLocalScale({1.0f, 1.0f, 1.0f});
                // Placed by the index in the filtered list, not by arrival order, so skipped ids
                // leave no gap: y is 68, 30, -8 for i = 0, 1, 2.
                t.SetLocalPosition({-88.0f, 68.0f - 38.0f * static_cast<float>(i), 0.0f});
                shop::LoadPicture(image->GetComponent<engine::Image>(), icon, false);
            });
    }
}
