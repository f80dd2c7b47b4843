/*
 * Exercises the interactive widgets from input to result: buttons, toggles, input fields, scroll
 * views, a slider, a dropdown and a recycled list. The tests build a widget in code under the root
 * canvas, mostly drive it with injected pointer, key or text events followed by a Tick, and
 * compare its state and the events its listeners recorded. The larger widgets come from Make
 * functions that return or fill a rig, a bundle of plain pointers that owns none of the objects.
 * Positions are relative to the canvas centre, so expected hits follow from the sizes given when
 * building.
 */
#include <gtest/gtest.h>

#include "engine/ui/Mask.h"

#include "UITestSupport.h"

namespace {

using engine::Vector2;

class WidgetTest : public UITest {};

TEST_F(WidgetTest, AButtonRunsItsListenersInOrderOnlyWhileInteractable) {
    engine::Image* image = MakeImage("Ok", Root(), {0, 0}, {100, 40});
    auto* button = image->GetGameObject().AddComponent<engine::Button>();
    std::vector<int> calls;
    button->onClick.AddListener([&] { calls.push_back(1); });
    // Keeps the handle that RemoveListener needs to take out just this listener.
    const auto second = button->onClick.AddListener([&] { calls.push_back(2); });
    Click({0, 0});
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    // With the second listener gone, the last click can add only a 1, so the final list proves the
    // removal as well as the return to interactable.
    button->onClick.RemoveListener(second);
    button->SetInteractable(false);
    Click({0, 0});
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(image->RendererTint(), button->Colors().disabledColor);

    button->SetInteractable(true);
    Click({0, 0});
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
}

TEST_F(WidgetTest, AListenerThatThrowsIsLoggedAndTheNextOneRuns) {
    // Opened before the click so that it is there when the listener's error is logged.
    engine::LogCapture log;
    auto* button = MakeImage("Ok", Root(), {0, 0}, {100, 40})->GetGameObject().AddComponent<engine::Button>();
    int ran = 0;
    button->onClick.AddListener([] { throw std::runtime_error("boom"); });
    button->onClick.AddListener([&] { ++ran; });
    // The exception has to be caught inside the event: if it left Click, the test would end here
    // and the second listener would never count.
    Click({0, 0});
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

// Each entry in changes is a tab's index followed by + for on or - for off, in the order the
// events arrive.
struct ToggleRig {
    engine::ToggleGroup* group = nullptr;
    std::vector<engine::Toggle*> toggles;
    std::vector<std::string> changes;
};

// Tabs are 180 wide and centred at -200, 0 and 200, so the third covers x from 110 to 290 and a
// click at 200 lands inside it.
ToggleRig MakeTabs(engine::Transform& root) {
    ToggleRig rig;
    engine::GameObject* bar = UITest::MakeRect("Tabs", root, {0, 0}, {600, 60});
    rig.group = bar->AddComponent<engine::ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
        engine::Image* bg = UITest::MakeImage("Tab" + std::to_string(i), bar->GetTransform(),
                                              {-200.0f + 200.0f * static_cast<float>(i), 0}, {180, 60});
        engine::Image* check = UITest::MakeImage("Check", bg->GetTransform(), {0, 0}, {20, 20});
        // The check mark lies over the middle of the tab; taking no raycasts, it leaves the
        // pointer to the tab's own image.
        check->SetRaycastTarget(false);
        auto* toggle = bg->GetGameObject().AddComponent<engine::Toggle>();
        toggle->SetGraphic(check);
        toggle->SetGroup(rig.group);
        toggle->onValueChanged.AddListener(
            [&rig, i](bool on) { rig.changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        rig.toggles.push_back(toggle);
    }
    return rig;
}

TEST_F(WidgetTest, AToggleGroupKeepsExactlyOneOn) {
    ToggleRig rig = MakeTabs(Root());
    Tick();  // Start: the group turns its first toggle on
    EXPECT_TRUE(rig.toggles[0]->IsOn());
    EXPECT_EQ(rig.changes, std::vector<std::string>{"0+"});
    // Drops the entry from start-up so that the next comparison holds only what the click causes.
    rig.changes.clear();

    Click({200, 0});  // the third tab
    // The tab that loses its place reports off before the new one reports on.
    EXPECT_EQ(rig.changes, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(rig.group->ActiveToggles(), std::vector<engine::Toggle*>{rig.toggles[2]});
    // The check marks stay active objects; on and off show only in their alpha.
    EXPECT_EQ(rig.toggles[0]->GetGraphic()->RendererAlpha(), 0.0f);
    EXPECT_EQ(rig.toggles[2]->GetGraphic()->RendererAlpha(), 1.0f);

    rig.changes.clear();
    Click({200, 0});  // clicking the one that is on leaves it on
    EXPECT_TRUE(rig.toggles[2]->IsOn());
    EXPECT_TRUE(rig.changes.empty());
}

TEST_F(WidgetTest, SettingAToggleInCodeNotifiesAndTheSilentSetDoesNot) {
    ToggleRig rig = MakeTabs(Root());
    Tick();
    rig.changes.clear();

    // Silence covers both sides of the switch: neither tab 1 going on nor tab 0 going off is
    // reported.
    rig.toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(rig.changes.empty());
    EXPECT_TRUE(rig.toggles[1]->IsOn());
    EXPECT_FALSE(rig.toggles[0]->IsOn());  // the group still keeps one on

    // The "1-" entry shows that the group did take note of the silent change, since it now turns
    // off tab 1 and not tab 0.
    rig.toggles[2]->SetIsOn(true);
    EXPECT_EQ(rig.changes, (std::vector<std::string>{"1-", "2+"}));
}

struct FieldRig {
    engine::InputField* field = nullptr;
    engine::Text* label = nullptr;
    engine::Text* placeholder = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

// Fills the caller's rig by reference because the listeners keep that reference: the rig must stay
// in place and outlive the events of its field.
void MakeField(engine::Transform& root, FieldRig& rig) {
    engine::Image* bg = UITest::MakeImage("Name", root, {0, 0}, {300, 50});
    rig.label = UITest::MakeRect("Text", bg->GetTransform(), {0, 0}, {280, 40})->AddComponent<engine::Text>();
    rig.placeholder =
        UITest::MakeRect("Placeholder", bg->GetTransform(), {0, 0}, {280, 40})->AddComponent<engine::Text>();
    rig.placeholder->SetText("输入昵称");
    rig.field = bg->GetGameObject().AddComponent<engine::InputField>();
    rig.field->SetTextComponent(rig.label);
    rig.field->SetPlaceholder(rig.placeholder);
    rig.field->onValueChanged.AddListener([&rig](const std::string& t) { rig.changes.push_back(t); });
    rig.field->onEndEdit.AddListener([&rig](const std::string& t) { rig.ends.push_back(t); });
}

TEST_F(WidgetTest, AnInputFieldTakesTextUpToItsLimitAndReportsTheEndOfEditing) {
    FieldRig rig;
    MakeField(Root(), rig);
    rig.field->SetCharacterLimit(7);
    std::vector<std::pair<bool, engine::UIRect>> requests;
    Events().SetTextInputListener([&](bool active, engine::UIRect r) { requests.emplace_back(active, r); });

    Click({0, 0});
    ASSERT_TRUE(rig.field->IsFocused());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].first);
    // The request carries the field's rect in canvas pixels from the bottom-left corner: 640 - 150
    // = 490 and 360 - 25 = 335.
    EXPECT_EQ(requests[0].second, (engine::UIRect{490, 335, 300, 50}));

    // Text still being composed shows in the label and hides the placeholder, but it is not yet
    // part of the field's text and raises no change event.
    Events().InjectComposition("xiao", 4);
    Tick();
    EXPECT_EQ(rig.label->GetText(), "xiao");
    EXPECT_TRUE(rig.field->GetText().empty());
    EXPECT_FALSE(rig.placeholder->Enabled());

    Events().InjectText("小明");
    // The limit of 7 counts each Chinese character as one unit, so after two of them "abcde" is
    // kept and "fg" is cut; Backspace then removes the "e".
    Events().InjectText("abcdefg");  // only 5 more units fit
    Events().InjectKey(engine::UIKey::Backspace);
    Tick();
    EXPECT_EQ(rig.field->GetText(), "小明abcd");
    // Three inputs before a single Tick still give three change events, one for each intermediate
    // text.
    EXPECT_EQ(rig.changes, (std::vector<std::string>{"小明", "小明abcde", "小明abcd"}));
    EXPECT_TRUE(rig.ends.empty());

    Events().InjectKey(engine::UIKey::Return);
    Tick();
    EXPECT_EQ(rig.ends, std::vector<std::string>{"小明abcd"});
    EXPECT_FALSE(rig.field->IsFocused());
    // The last request withdraws text input, matching the one that asked for it on focus.
    EXPECT_FALSE(requests.back().first);
}

TEST_F(WidgetTest, AnInputFieldFiltersByContentTypeAndMasksPasswords) {
    struct Case {
        engine::InputField::ContentType type;
        const char* typed;
        const char* kept;
        const char* shown;
    };
    // Filtering drops single characters and keeps the rest of the input. A minus counts only in
    // front, so "-12-3.4x" becomes "-1234", and a second decimal point is left out, so "1.2.3"
    // becomes "1.23". Password and Pin change what is shown, one star per kept character, and not
    // the stored text.
    const Case cases[] = {
        {engine::InputField::ContentType::Standard, "a b-1", "a b-1", "a b-1"},
        {engine::InputField::ContentType::IntegerNumber, "-12-3.4x", "-1234", "-1234"},
        {engine::InputField::ContentType::DecimalNumber, "1.2.3", "1.23", "1.23"},
        {engine::InputField::ContentType::Alphanumeric, "ab_12 小", "ab12", "ab12"},
        {engine::InputField::ContentType::Password, "pw 1", "pw 1", "****"},
        {engine::InputField::ContentType::Pin, "12a3", "123", "***"},
    };
    for (const Case& c : cases) {
        FieldRig rig;
        MakeField(Root(), rig);
        rig.field->SetContentType(c.type);
        // Activated and fed directly, without a click or the event queue, because only the filter
        // matters here.
        rig.field->ActivateInputField();
        rig.field->OnTextInput(c.typed);
        EXPECT_EQ(rig.field->GetText(), c.kept) << c.typed;
        EXPECT_EQ(rig.label->GetText(), c.shown) << c.typed;
        // The field goes away, and a Tick passes, while this round's rig still exists, since its
        // listeners refer to that rig. It also keeps the fields from piling up at the same spot.
        engine::Object::Destroy(&rig.field->GetGameObject());
        Tick();
    }
}

TEST_F(WidgetTest, EscapeRestoresTheTextAndAClickElsewhereEndsEditing) {
    FieldRig rig;
    MakeField(Root(), rig);
    rig.field->SetText("old");
    Click({0, 0});
    Events().InjectText("er");
    // Escape discards what was typed since editing began and still reports an end, with the
    // restored text.
    Events().InjectKey(engine::UIKey::Escape);
    Tick();
    EXPECT_EQ(rig.field->GetText(), "old");
    EXPECT_EQ(rig.ends, std::vector<std::string>{"old"});

    Click({0, 0});
    Events().InjectText("!");
    Tick();
    Click({0, 300});  // nothing there: the selection goes, editing ends
    // Typing resumes at the end of the kept text, hence "old!", and this time the end of editing
    // keeps the change.
    EXPECT_EQ(rig.ends.back(), "old!");
    EXPECT_EQ(Events().SelectedGameObject(), nullptr);
}

// Reads the end of a drag on the scroll view's own object, as a chat list does.
class DragEndProbe : public engine::Component, public engine::IEndDragHandler {
public:
    std::vector<float> distances;
    void OnEndDrag(engine::PointerEventData& data) override {
        // Without a ScrollRect on the same object only the distance is recorded.
        if (auto* scroll = GetComponent<engine::ScrollRect>())
            scroll->OnEndDrag(data);  // passing it on is harmless
        // Press minus release, so an upward drag gives a negative distance.
        distances.push_back(data.pressPosition.y - data.position.y);
    }
};

struct ScrollRig {
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
};

// The content hangs from the top edge of a 300 x 400 view. Its y is 0 at the top and grows as the
// list scrolls down, up to contentHeight - 400: a height of 1200 allows 0 to 800.
ScrollRig MakeScrollView(engine::Transform& root, float contentHeight) {
    ScrollRig rig;
    engine::Image* view = UITest::MakeImage("Scroll View", root, {0, 0}, {300, 400});
    view->GetGameObject().AddComponent<engine::Mask>();
    engine::GameObject* content =
        UITest::MakeRect("Content", view->GetTransform(), {0, 0}, {300, contentHeight});
    rig.content = engine::GetRectTransform(*content);
    rig.content->SetAnchorMin({0.0f, 1.0f});
    rig.content->SetAnchorMax({1.0f, 1.0f});
    rig.content->SetPivot({0.5f, 1.0f});
    // The x anchors now span the view, so sizeDelta.x is added to the view's width. It must go to
    // 0, as the 300 set at creation would make the content 600 wide.
    rig.content->SetSizeDelta({0.0f, contentHeight});
    rig.content->SetAnchoredPosition({0.0f, 0.0f});
    rig.scroll = view->GetGameObject().AddComponent<engine::ScrollRect>();
    rig.scroll->SetContent(rig.content);
    rig.scroll->SetHorizontal(false);
    return rig;
}

TEST_F(WidgetTest, AScrollViewsDragEndReachesAComponentOnItsObject) {
    ScrollRig rig = MakeScrollView(Root(), 1200);
    auto* probe = rig.scroll->GetGameObject().AddComponent<DragEndProbe>();
    // Without inertia the content stays where the drag leaves it, so the position can be compared
    // exactly after the release.
    rig.scroll->SetInertia(false);
    Tick();

    Events().InjectPointerDown(At({0, -100}), engine::EventSystem::Space::Canvas);
    Events().InjectPointerMove(At({0, -50}), engine::EventSystem::Space::Canvas);
    // The drag began at -50, so moving to 50 shifts the content by 100, although the pointer is
    // 150 away from the press.
    Events().InjectPointerMove(At({0, 50}), engine::EventSystem::Space::Canvas);
    Tick();
    EXPECT_TRUE(rig.scroll->Dragging());
    // follows the finger from where the drag began (past the threshold), not from the press
    EXPECT_FLOAT_EQ(rig.content->AnchoredPosition().y, 100.0f);

    Events().InjectPointerUp(At({0, 50}), engine::EventSystem::Space::Canvas);
    Tick();
    EXPECT_FALSE(rig.scroll->Dragging());
    EXPECT_EQ(probe->distances, std::vector<float>{-150.0f});  // press to release
    EXPECT_FLOAT_EQ(rig.content->AnchoredPosition().y, 100.0f);
    // The normalized position is 1 at the top and 0 at the bottom; 100 of the 800 scrollable
    // pixels give 0.875.
    EXPECT_NEAR(rig.scroll->VerticalNormalizedPosition(), 1.0f - 100.0f / 800.0f, 1e-4f);
}

TEST_F(WidgetTest, AScrollViewSpringsBackAndGlidesWithinBounds) {
    ScrollRig rig = MakeScrollView(Root(), 1200);
    Tick();
    // dragged past the top, released: the elastic spring brings it back to 0
    Events().InjectPointerDown(At({0, 0}), engine::EventSystem::Space::Canvas);
    Events().InjectPointerMove(At({0, -20}), engine::EventSystem::Space::Canvas);
    // Pulling down from the top drives y below 0, outside the allowed range.
    Events().InjectPointerMove(At({0, -200}), engine::EventSystem::Space::Canvas);
    Events().InjectPointerUp(At({0, -200}), engine::EventSystem::Space::Canvas);
    Tick();
    EXPECT_LT(rig.content->AnchoredPosition().y, 0.0f);
    // Thirty frames of 1/30 s give the spring one second to settle.
    Tick(30);
    EXPECT_NEAR(rig.content->AnchoredPosition().y, 0.0f, 0.5f);

    // a flick glides on and stops inside the content
    rig.scroll->SetVelocity({0.0f, 3000.0f});
    // Two seconds at 3000 pixels per second would cover 6000 without slowing, far beyond the 800
    // available, so this tests the stop at the edge as well.
    Tick(60);
    EXPECT_EQ(rig.scroll->Velocity().y, 0.0f);
    EXPECT_GE(rig.content->AnchoredPosition().y, 0.0f);
    EXPECT_LE(rig.content->AnchoredPosition().y, 800.5f);
    EXPECT_GT(rig.content->AnchoredPosition().y, 100.0f);
}

TEST_F(WidgetTest, ADragOnAButtonInAScrollViewScrollsAndDoesNotClick) {
    ScrollRig rig = MakeScrollView(Root(), 1200);
    rig.scroll->SetInertia(false);
    // The view's top is at 200, so this row is centred at 100 and covers 60 to 140, where the
    // press lands.
    engine::Image* row = MakeImage("Row", rig.content->GetTransform(), {0, -100}, {300, 80});
    row->GetRectTransform()->SetAnchorMin({0.5f, 1.0f});
    row->GetRectTransform()->SetAnchorMax({0.5f, 1.0f});  // 100 below the content's top
    int clicks = 0;
    row->GetGameObject().AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    Tick();
    Events().InjectPointerDown(At({0, 100}), engine::EventSystem::Space::Canvas);
    Events().InjectPointerMove(At({0, 115}), engine::EventSystem::Space::Canvas);  // the drag begins
    Events().InjectPointerMove(At({0, 145}), engine::EventSystem::Space::Canvas);
    // The row has moved up with the content to cover 90 to 170, so the release is still over the
    // button; only the drag keeps it from counting as a click.
    Events().InjectPointerUp(At({0, 145}), engine::EventSystem::Space::Canvas);
    Tick();
    EXPECT_EQ(clicks, 0);
    // Counted from 115, where the drag began: 145 - 115 = 30.
    EXPECT_FLOAT_EQ(rig.content->AnchoredPosition().y, 30.0f);
    // The same point is still inside the moved row, so a plain press and release there clicks.
    Click({0, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, ASliderFollowsThePointerAndItsFill) {
    engine::Image* bg = MakeImage("Slider", Root(), {0, 0}, {200, 20});
    engine::GameObject* area = MakeRect("Fill Area", bg->GetTransform(), {0, 0}, {200, 20});
    // With no size of its own, the fill is exactly as large as its anchors make it, and the slider
    // moves those.
    engine::Image* fill = MakeImage("Fill", area->GetTransform(), {0, 0}, {0, 0});
    fill->SetRaycastTarget(false);
    auto* slider = bg->GetGameObject().AddComponent<engine::Slider>();
    slider->SetFillRect(fill->GetRectTransform());
    slider->SetMaxValue(15.0f);
    slider->SetWholeNumbers(true);
    std::vector<float> values;
    // Added after the range is set up, so values holds only what happens from here on.
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

    // The track runs from -100 to 100, so x = 50 is 150 / 200 = 0.75; of 15 that is 11.25, which
    // whole numbers turn into 11.
    Click({50, 0});  // three quarters along
    EXPECT_EQ(slider->Value(), 11.0f);
    EXPECT_FLOAT_EQ(fill->GetRectTransform()->AnchorMax().x, 11.0f / 15.0f);
    slider->SetValueWithoutNotify(3.0f);
    slider->SetInteractable(false);
    // This point would give about 14 on an interactable slider; here the value stays at the
    // silently set 3 and no event is added.
    Click({90, 0});
    EXPECT_EQ(slider->Value(), 3.0f);
    EXPECT_EQ(values, std::vector<float>{11.0f});
}

TEST_F(WidgetTest, ADropdownShowsItsOptionsAndTakesTheChosenOne) {
    engine::Image* bg = MakeImage("Dropdown", Root(), {0, 100}, {200, 40});
    engine::Text* caption =
        MakeRect("Label", bg->GetTransform(), {0, 0}, {200, 40})->AddComponent<engine::Text>();
    caption->SetRaycastTarget(false);
    engine::GameObject* list = MakeRect("Template", bg->GetTransform(), {0, -100}, {200, 160});
    engine::GameObject* content = MakeRect("Content", list->GetTransform(), {0, 0}, {200, 160});
    auto* group = content->AddComponent<engine::VerticalLayoutGroup>();
    // Keeps the items at their own height of 40 instead of spreading them over the 160 of the
    // list; the click on the second item depends on it.
    group->SetChildForceExpandHeight(false);
    engine::Image* item = MakeImage("Item", content->GetTransform(), {0, 0}, {200, 40});
    item->GetGameObject().AddComponent<engine::Toggle>();
    MakeRect("Item Label", item->GetTransform(), {0, 0}, {200, 40})
        ->AddComponent<engine::Text>()
        ->SetRaycastTarget(false);
    auto* dropdown = bg->GetGameObject().AddComponent<engine::Dropdown>();
    dropdown->SetCaptionText(caption);
    dropdown->SetTemplate(list);
    dropdown->SetItemTemplate(&item->GetGameObject());
    dropdown->AddOptions({"男", "女"});
    std::vector<int> values;
    dropdown->onValueChanged.AddListener([&](int v) { values.push_back(v); });
    Tick();
    // The template list is only a model and is hidden by the first Tick, while the caption takes
    // the first option without a choice being made.
    EXPECT_FALSE(list->ActiveSelf());
    EXPECT_EQ(caption->GetText(), "男");

    Click({0, 100});
    EXPECT_TRUE(dropdown->IsExpanded());
    Click(
        {0, 20});  // the second item: the list is centred on the canvas, its items 40 high from its top at 80
    EXPECT_EQ(values, std::vector<int>{1});
    EXPECT_EQ(caption->GetText(), "女");
    EXPECT_FALSE(dropdown->IsExpanded());
}

TEST_F(WidgetTest, ARecycledListReusesItsRowsWhileScrolling) {
    // The height starts at 0 because the list sets it from the row count: 10000 x 100 = 1000000.
    ScrollRig rig = MakeScrollView(Root(), 0);
    // The template sits under the root and not under the content, so the count of shown rows below
    // never meets it; being inactive, it is not drawn either.
    engine::GameObject* rowTemplate = MakeRect("Row", Root(), {0, 0}, {300, 100});
    rowTemplate->AddComponent<engine::Text>();
    auto* rect = engine::GetRectTransform(*rowTemplate);
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 100});
    rowTemplate->SetActive(false);
    auto* list = rig.scroll->GetGameObject().AddComponent<engine::RecycledList>();
    list->SetRowTemplate(rowTemplate);
    list->SetRowHeight(100.0f);
    int binds = 0;
    // Runs whenever a pooled row is given an index, so it must set everything the row shows, as
    // the row may still hold another index's text.
    list->SetDataSource(10000, [&](engine::GameObject& row, int index) {
        ++binds;
        row.GetComponent<engine::Text>()->SetText("row " + std::to_string(index));
    });
    EXPECT_FLOAT_EQ(rig.content->Size().y, 1000000.0f);
    EXPECT_EQ(list->PooledRowCount(), 5u);  // four fit, one more for the partial row

    rig.scroll->SetVerticalNormalizedPosition(0.0f);  // the bottom
    // No Tick runs in this test, so the rows are brought up to date by hand after the jump.
    list->UpdateRows();
    EXPECT_LE(list->PooledRowCount(), 6u);
    std::vector<int> shown;
    // Pooled rows that are not in use stay as inactive children and are skipped. Child order need
    // not follow row order, hence the sort.
    for (const auto& child : rig.content->GetGameObject().Children())
        if (child->ActiveSelf())
            shown.push_back(list->IndexOf(*child));
    std::sort(shown.begin(), shown.end());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 9999);
    // At the bottom the view covers exactly the last 400 pixels, which are the four rows 9996 to
    // 9999.
    EXPECT_EQ(shown.front(), 9996);
    // The small bound proves that the jump binds just the rows it ends on and not the thousands it
    // passes.
    EXPECT_LT(binds, 20);
}

}  // namespace
