/*
 * Fills a row's children, looked up by name, and leaves the pictures to LoadSpriteInto, which sets
 * them when their load ends.
 */
#include "social/MsgRow.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "social/ProfileHelpers.h"

namespace {

// Handed to LoadSpriteInto as its final step, because the native size has to be taken after the
// new sprite is set.
void NativeSize(engine::Image& image) {
    image.SetNativeSize();
}

}  // namespace

void MsgRow::SetHead(const std::string& strPath) {
    engine::Log::Info("1111111111=" + strPath);
    LoadSpriteInto(FindIn<engine::Image>(&GetGameObject(), "Image"), strPath, NativeSize);
}

void MsgRow::SetSex(bool bMale) {
    m_Sex = bMale;
    LoadSpriteInto(FindIn<engine::Image>(&GetGameObject(), "Image_Sex"),
                   bMale ? "Textures/ui/end/boy.png" : "Textures/ui/end/girl.png", NativeSize);
}

void MsgRow::SetName(const std::string& strName) {
    m_Name = strName;
    if (auto* text = FindIn<engine::Text>(&GetGameObject(), "Text")) {
        text->SetSupportRichText(false);
        text->SetText(strName);
    }
}
