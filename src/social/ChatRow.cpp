#include "social/ChatRow.h"

#include <memory>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "foundation/LoadManager.h"

namespace {

void LoadInto(engine::GameObject& row, std::string_view path, const std::string& sprite, bool nativeSize) {
    engine::Transform* child = row.GetTransform().Find(path);
    if (child == nullptr)
        return;
    engine::Ref<engine::Image> image(child->GetGameObject().GetComponent<engine::Image>());
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        sprite, [image, nativeSize](std::shared_ptr<engine::Sprite> picture) {
            if (!image || !picture)
                return;
            image->SetOverrideSprite(std::move(picture));
            if (nativeSize)
                image->SetNativeSize();
        });
}

}  // namespace

void ChatRow::SetHead(std::int64_t iconID) {
    m_IconID = iconID;
    LoadInto(GetGameObject(), "Image", fmt::format("Textures/ui/avatar/portrait_0{}.png", iconID), false);
}

void ChatRow::SetSex(bool bMale) {
    m_Sex = bMale;
    LoadInto(GetGameObject(), "Image_Sex",
             bMale ? "Textures/ui/common/common/boy.png" : "Textures/ui/common/common/girl.png", true);
}

void ChatRow::SetName(const std::string& strName) {
    m_Name = strName;
    if (engine::Transform* child = GetTransform().Find("Text"))
        if (auto* text = child->GetGameObject().GetComponent<engine::Text>()) {
            text->SetSupportRichText(false);
            text->SetText(strName);
        }
}

void ChatRow::ShowRedDot(bool show) {
    if (engine::Transform* dot = GetTransform().Find("Image_RedDot"))
        dot->GetGameObject().SetActive(show);
}
