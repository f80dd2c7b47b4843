/*
 * Checks how text is measured, broken into lines and split into styled runs. Label puts a Text on
 * the root canvas, and the tests read its preferred size and its CurrentLayout, whose lines hold
 * the runs; the rich text parser is also called directly. The expected pixel sizes belong to one
 * particular font, so they hold only when the engine loads that font.
 */
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"

#include "UITestSupport.h"

namespace {

using engine::Vector2;

class TextTest : public UITest {
public:
    // The default box is wider than the strings measured here, so wrapping comes into play only
    // when a test passes a narrower one.
    engine::Text* Label(const std::string& text, int size, Vector2 rect = {1000, 500}) {
        auto* t = MakeRect("Label", Root(), {0, 0}, rect)->AddComponent<engine::Text>();
        t->SetText(text);
        t->SetFontSize(size);
        return t;
    }
};

TEST_F(TextTest, PreferredSizesOfKnownStringsComeFromTheRealFont) {
    struct Case {
        const char* text;
        int size;
        float width;
        float height;
    };
    // Measured with the CJK font of fonts-wqy-microhei through SDL_ttf (no window).
    const Case cases[] = {
        {"Hello", 20, 47, 24},   {"Hello, world!", 14, 82, 17},    {"你好世界", 20, 80, 24},
        {"小明abc", 24, 86, 29}, {"第一行\nline two", 20, 72, 48},
    };
    // Height is line skip times line count, so two lines at size 20 give 2 x 24 = 48, while the
    // width is that of the wider line.
    for (const Case& c : cases) {
        engine::Text* t = Label(c.text, c.size);
        EXPECT_FLOAT_EQ(t->PreferredWidth(), c.width) << c.text;
        EXPECT_FLOAT_EQ(t->PreferredHeight(), c.height) << c.text;
        engine::Font* font = engine::FontLibrary::Instance().Get(c.size);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(t->PreferredHeight(),
                  static_cast<float>(font->LineSkip() * static_cast<int>(t->CurrentLayout().lines.size())));
    }
    // every CJK character of this font is one em wide
    EXPECT_FLOAT_EQ(Label("一二三四五六七八九十", 18)->PreferredWidth(), 180.0f);
}

TEST_F(TextTest, WrappingBreaksAtSpacesAndBetweenCJKCharacters) {
    engine::Text* latin = Label("alpha beta gamma delta", 20, {120, 500});
    const auto& lines = latin->CurrentLayout().lines;
    ASSERT_GE(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_LE(line.width, 120.0f);
        // The space at which a line breaks must not open the next one.
        EXPECT_NE(line.runs.front().text.front(), ' ');
    }
    EXPECT_EQ(lines[0].runs[0].text, "alpha beta");
    EXPECT_FLOAT_EQ(latin->PreferredHeight(),
                    static_cast<float>(lines.size()) * latin->CurrentLayout().lineHeight);

    engine::Text* cjk = Label("一二三四五六七八九十", 20, {70, 500});  // three characters per line
    const auto& cjkLines = cjk->CurrentLayout().lines;
    // At 20 pixels each, three characters take 60 of the 70 and a fourth would need 80, so ten
    // characters split 3 + 3 + 3 + 1.
    ASSERT_EQ(cjkLines.size(), 4u);
    EXPECT_EQ(cjkLines[0].runs[0].text, "一二三");
    EXPECT_EQ(cjkLines[3].runs[0].text, "十");

    cjk->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    EXPECT_EQ(cjk->CurrentLayout().lines.size(), 1u);
}

TEST_F(TextTest, RichTextTagsColourAndBoldAndAnEscapedNameCannotInjectTags) {
    const auto runs = engine::RichText::Parse("你被 <color=#ff0000ff>Bob</color> 击败了<b>!</b>");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "你被 ");
    EXPECT_FALSE(runs[0].color.has_value());
    EXPECT_EQ(runs[1].text, "Bob");
    EXPECT_EQ(*runs[1].color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[2].text, " 击败了");
    EXPECT_TRUE(runs[3].bold);
    // Hex 33 is 51, and 51 / 255 is 0.2; with six digits alpha becomes 1.
    EXPECT_EQ(*engine::RichText::ParseHexColor("#3300ff"), (engine::Color{0.2f, 0, 1, 1}));

    // The name holds a closing tag, opening tags and text that already looks like an escape, so
    // Escape must cover the ampersand too for the name to come back unchanged.
    const std::string name = "</color><color=#00ff00>X<b>&lt;";
    const std::string markup = "你被 <color=#ff0000ff>" + engine::RichText::Escape(name) + "</color> 击败了";
    const auto safe = engine::RichText::Parse(markup);
    ASSERT_EQ(safe.size(), 3u);
    EXPECT_EQ(safe[1].text, name);
    EXPECT_EQ(*safe[1].color, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(safe[2].bold);
    EXPECT_EQ(engine::RichText::StripTags(markup), "你被 " + name + " 击败了");

    // what is not a tag we know stays as written
    EXPECT_EQ(engine::RichText::StripTags("a<i>b</b><color=red>c</color>"), "a<i>b</b><color=red>c</color>");
}

TEST_F(TextTest, RichTextDoesNotWidenTheMeasuredText) {
    engine::Text* plain = Label("Bob wins", 20);
    engine::Text* coloured = Label("<color=#ff0000>Bob</color> wins", 20);
    EXPECT_NEAR(coloured->PreferredWidth(), plain->PreferredWidth(), 1.0f);
    coloured->SetSupportRichText(false);
    // With rich text off, the tags are measured as ordinary characters.
    EXPECT_GT(coloured->PreferredWidth(), plain->PreferredWidth() + 50.0f);
}

}  // namespace
