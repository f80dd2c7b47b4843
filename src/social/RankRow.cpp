/*
 * Fills a leaderboard row by looking up its child objects by path on each call, so no references
 * to them are cached. Text and colour change at once, while pictures and stars arrive later
 * through LoadSpriteInto and FillStarRow. setDanStar reads the tier name back from the label that
 * setDanName writes, so setDanName must run first. The setters here do not touch the stored index,
 * id and sex.
 */
#include "social/RankRow.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

constexpr engine::Color kGain{0.0f, 189.0f / 255, 111.0f / 255, 1};
constexpr engine::Color kLoss{254.0f / 255, 68.0f / 255, 100.0f / 255, 1};

// Activates the object after the sprite is set, so a hidden picture stays hidden until there is
// something to show.
void ShowWhenLoaded(engine::Image* image, const std::string& path) {
    LoadSpriteInto(image, path, [](engine::Image& loaded) { loaded.GetGameObject().SetActive(true); });
}

}  // namespace

void RankRow::setRankNum(std::int64_t num) {
    SetLabel(&GetGameObject(), "rankNum/lable_num",
             num == 0 || num > 100 ? std::string("榜外") : std::to_string(num));
}

void RankRow::setRankImg(std::int64_t place) {
    auto* medal = FindIn<engine::Image>(&GetGameObject(), "rankNum/Image");
    if (!medal)
        return;
    if (place >= 1 && place <= 3) {
        LoadSpriteInto(medal, rankImg[static_cast<std::size_t>(place - 1)]);
        medal->SetColor({1, 1, 1, 1});
    } else {
        // Alpha 0 also hides a medal picture that was requested for an earlier place and arrives
        // after this call.
        medal->SetColor({1, 1, 1, 0});
    }
    medal->GetGameObject().SetActive(true);
}

void RankRow::setHead(const std::string& hPath) {
    ShowWhenLoaded(FindIn<engine::Image>(&GetGameObject(), "img_head"), hPath);
}

void RankRow::setSex(bool male) {
    ShowWhenLoaded(FindIn<engine::Image>(&GetGameObject(), "img_sex"),
                   male ? "Textures/ui/end/boy.png" : "Textures/ui/end/girl.png");
}

void RankRow::setName(const std::string& name) {
    SetLabel(&GetGameObject(), "lable_user", name);
}

void RankRow::setImgDan(const std::string& imgPath) {
    ShowWhenLoaded(FindIn<engine::Image>(&GetGameObject(), "danName/img_dan"), imgPath);
}

void RankRow::setDanName(const std::string& strName, bool isDan) {
    if (auto* label = FindIn<engine::Text>(&GetGameObject(), "danName/lable_dan")) {
        label->SetFontSize(isDan ? 24 : 20);
        label->SetColor({1, 1, 1, 1});
        label->SetText(strName);
    }
}

void RankRow::onRemoveStar() {
    // Goes first because ClearChildren reaches only stars already in the container; the new
    // generation makes those still loading stale.
    m_StarToken->Next();
    ClearChildren(FindObject(&GetGameObject(), "danName/sv_start/Viewport/Content"));
}

void RankRow::setDanStar(std::int64_t danStar, bool isDans) {
    onRemoveStar();
    SetShown(&GetGameObject(), "danName/lable_star_num", isDans);
    // A missing label counts as an empty tier name, so 12 stars then give nine star pictures and
    // no number.
    const auto* label = FindIn<engine::Text>(&GetGameObject(), "danName/lable_dan");
    const StarRow row = TierStarRow(danStar, label ? label->GetText() : std::string());
    FillStarRow(FindObject(&GetGameObject(), "danName/sv_start/Viewport/Content"), row.stars, m_StarToken);
    if (row.showNumber)
        setStarNum(danStar);
}

void RankRow::setStarNum(std::int64_t starNum) {
    SetLabel(&GetGameObject(), "danName/lable_star_num", std::to_string(starNum));
}

void RankRow::setWeekFans(std::int64_t weekFans, bool isFans) {
    auto* label = FindIn<engine::Text>(&GetGameObject(), "lab_weekfans");
    if (!label)
        return;
    label->GetGameObject().SetActive(isFans);
    if (!isFans)
        return;
    if (weekFans > 0) {
        // to_string writes a minus sign but no plus: 5 needs it added here, while -3 becomes "-3"
        // unaided.
        label->SetText("+" + std::to_string(weekFans));
        label->SetColor(kGain);
        label->SetFontStyle(engine::FontStyle::Bold);
    } else if (weekFans < 0) {
        label->SetText(std::to_string(weekFans));
        label->SetColor(kLoss);
        label->SetFontStyle(engine::FontStyle::Bold);
    } else {
        label->SetText("0");
    }
}
