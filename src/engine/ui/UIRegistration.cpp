/*
 * Makes the UI component types known to ComponentRegistry by name, and ties each property name to
 * a getter and a setter. RegisterUIComponents is the entry point: it runs RegisterBasics, which
 * covers transforms, canvases, graphics, masks and layout, and then RegisterWidgets. Enum
 * properties carry a table of names and values, and the helpers at the top hold what several types
 * have in common: the anchor names, the padding property and the properties of the two line
 * layouts. All of it writes to the one registry behind ComponentRegistry::Instance.
 */
#include "engine/ui/UIRegistration.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetField.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

// The one name table for TextAnchor, used by Text's alignment and by the childAlignment of all
// three layout groups, so an anchor is spelled the same in each of them. The static is built on
// the first call and lives until the program ends, so the returned reference stays valid. An
// anchor added to the enum needs a row here to be available by name.
const std::vector<std::pair<std::string, TextAnchor>>& AnchorNames() {
    static const std::vector<std::pair<std::string, TextAnchor>> names{
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    return names;
}

// padding as [left, right, top, bottom]
template <class Group>
void BindPadding(TypeBuilder<Group>& type) {
    // Exchanges the four sides as one list of integers, so [4, 8, 2, 6] means left 4, right 8, top
    // 2 and bottom 6. Group can be any type with Padding and SetPadding; the line layouts and the
    // grid share this binding.
    type.Property(
        "padding",
        [](const Group& g) {
            // The order of this list must match the order in which the setter below reads it, or a
            // padding that is read and written back would swap its sides.
            const RectOffset& p = g.Padding();
            return std::vector<int>{p.left, p.right, p.top, p.bottom};
        },
        [](Group& g, const std::vector<int>& v) {
            // The length is checked before v[0] to v[3] are read. A list of any other length, an
            // empty one included, is ignored and SetPadding is not called.
            if (v.size() == 4)
                g.SetPadding({v[0], v[1], v[2], v[3]});
        });
}

// Registers a layout group that places its children along one line. The horizontal and vertical
// groups offer the same accessors, so one template serves both; a Group that lacks one of the
// accessors named here does not compile. The grid is registered separately because its set of
// properties differs: it has cell size, start and constraint entries and none of the child control
// or expand flags.
template <class Group>
void RegisterLine(const char* name) {
    auto type = ComponentRegistry::Instance().Register<Group>(name);
    // The builder is kept in a variable because both BindPadding and the chain below add
    // properties to it.
    BindPadding(type);
    type.Property("spacing", &Group::Spacing, &Group::SetSpacing)
        .EnumProperty("childAlignment", &Group::ChildAlignment, &Group::SetChildAlignment, AnchorNames())
        .Property("childControlWidth", &Group::ChildControlWidth, &Group::SetChildControlWidth)
        .Property("childControlHeight", &Group::ChildControlHeight, &Group::SetChildControlHeight)
        .Property("childForceExpandWidth", &Group::ChildForceExpandWidth, &Group::SetChildForceExpandWidth)
        .Property("childForceExpandHeight", &Group::ChildForceExpandHeight,
                  &Group::SetChildForceExpandHeight);
}

// Each chain registers one type and then adds its properties, since every Property and
// EnumProperty call hands back a builder for the next. The strings are the names that data refers
// to: renaming a C++ accessor leaves that data working, while changing a string breaks whatever
// uses the old name.
void RegisterBasics() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<RectTransform>("RectTransform")
        .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("anchoredPosition3D", &RectTransform::AnchoredPosition3D,
                  &RectTransform::SetAnchoredPosition3D)
        .Property("localEulerAngles", &RectTransform::LocalEulerAngles, &RectTransform::SetLocalEulerAngles)
        .Property("localScale", &RectTransform::LocalScale, &RectTransform::SetLocalScale);
    // Only the two sorting settings are bound for the canvas itself; scaling is set on the
    // CanvasScaler below.
    registry.Register<Canvas>("Canvas")
        .Property("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting)
        .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder);
    // The mode table links each name to an enumerator, not to a number, so reordering the
    // enumerators does not change what a name means.
    registry.Register<CanvasScaler>("CanvasScaler")
        .EnumProperty("uiScaleMode", &CanvasScaler::UiScaleMode, &CanvasScaler::SetUiScaleMode,
                      std::vector<std::pair<std::string, CanvasScaler::ScaleMode>>{
                          {"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                          {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}})
        .Property("referenceResolution", &CanvasScaler::ReferenceResolution,
                  &CanvasScaler::SetReferenceResolution)
        .Property("matchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight,
                  &CanvasScaler::SetMatchWidthOrHeight)
        .Property("scaleFactor", &CanvasScaler::ScaleFactor, &CanvasScaler::SetScaleFactor);
    // The fill properties are registered whatever the image type is, so they can be set while the
    // type is Simple. The fill method has a name table, but fillOrigin is an ordinary property and
    // is given as a plain value.
    registry.Register<Image>("Image")
        .Property("sprite", &Image::Sprite, &Image::SetSprite)
        .Property("color", &Image::Color, &Image::SetColor)
        .Property("raycastTarget", &Image::RaycastTarget, &Image::SetRaycastTarget)
        .EnumProperty("type", &Image::Type, &Image::SetType,
                      std::vector<std::pair<std::string, ImageType>>{{"Simple", ImageType::Simple},
                                                                     {"Filled", ImageType::Filled}})
        .EnumProperty("fillMethod", &Image::FillMethod, &Image::SetFillMethod,
                      std::vector<std::pair<std::string, FillMethod>>{{"Horizontal", FillMethod::Horizontal},
                                                                      {"Vertical", FillMethod::Vertical},
                                                                      {"Radial360", FillMethod::Radial360}})
        .Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
        .Property("fillOrigin", &Image::FillOrigin, &Image::SetFillOrigin)
        .Property("fillClockwise", &Image::FillClockwise, &Image::SetFillClockwise);
    // The getter is called GetText because a member named Text would be the constructor. The
    // property richText goes through SupportRichText, so here the registered name and the accessor
    // differ. Both overflow properties have an entry called Overflow, but it stands for a value of
    // a different enum in each, so they cannot share a table.
    registry.Register<Text>("Text")
        .Property("text", &Text::GetText, &Text::SetText)
        .Property("fontSize", &Text::FontSize, &Text::SetFontSize)
        .EnumProperty("fontStyle", &Text::FontStyle, &Text::SetFontStyle,
                      std::vector<std::pair<std::string, FontStyle>>{{"Normal", FontStyle::Normal},
                                                                     {"Bold", FontStyle::Bold}})
        .Property("color", &Text::Color, &Text::SetColor)
        .EnumProperty("alignment", &Text::Alignment, &Text::SetAlignment, AnchorNames())
        .EnumProperty("horizontalOverflow", &Text::HorizontalOverflow, &Text::SetHorizontalOverflow,
                      std::vector<std::pair<std::string, HorizontalWrapMode>>{
                          {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
        .EnumProperty("verticalOverflow", &Text::VerticalOverflow, &Text::SetVerticalOverflow,
                      std::vector<std::pair<std::string, VerticalWrapMode>>{
                          {"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}})
        .Property("richText", &Text::SupportRichText, &Text::SetSupportRichText)
        .Property("lineSpacing", &Text::LineSpacing, &Text::SetLineSpacing)
        .Property("raycastTarget", &Text::RaycastTarget, &Text::SetRaycastTarget);
    registry.Register<Mask>("Mask").Property("showMaskGraphic", &Mask::ShowMaskGraphic,
                                             &Mask::SetShowMaskGraphic);
    // Width and height are separate entries for the minimum, preferred and flexible sizes, so one
    // axis can be set without the other.
    registry.Register<LayoutElement>("LayoutElement")
        .Property("ignoreLayout", &LayoutElement::IgnoreLayout, &LayoutElement::SetIgnoreLayout)
        .Property("minWidth", &LayoutElement::MinWidth, &LayoutElement::SetMinWidth)
        .Property("minHeight", &LayoutElement::MinHeight, &LayoutElement::SetMinHeight)
        .Property("preferredWidth", &LayoutElement::PreferredWidth, &LayoutElement::SetPreferredWidth)
        .Property("preferredHeight", &LayoutElement::PreferredHeight, &LayoutElement::SetPreferredHeight)
        .Property("flexibleWidth", &LayoutElement::FlexibleWidth, &LayoutElement::SetFlexibleWidth)
        .Property("flexibleHeight", &LayoutElement::FlexibleHeight, &LayoutElement::SetFlexibleHeight);
    // Both axes use this table. It is a local that is gone when the function returns, as are the
    // temporary tables above, so the registry has to keep its own copy.
    const std::vector<std::pair<std::string, ContentSizeFitter::FitMode>> fits{
        {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
        {"MinSize", ContentSizeFitter::FitMode::MinSize},
        {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
    registry.Register<ContentSizeFitter>("ContentSizeFitter")
        .EnumProperty("horizontalFit", &ContentSizeFitter::HorizontalFit,
                      &ContentSizeFitter::SetHorizontalFit, fits)
        .EnumProperty("verticalFit", &ContentSizeFitter::VerticalFit, &ContentSizeFitter::SetVerticalFit,
                      fits);
    RegisterLine<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    RegisterLine<VerticalLayoutGroup>("VerticalLayoutGroup");
    // Kept in a variable for the same reason as in RegisterLine: BindPadding adds to the builder
    // before the chain continues.
    auto grid = registry.Register<GridLayoutGroup>("GridLayoutGroup");
    BindPadding(grid);
    // The constraint is read through GetConstraint because Constraint is already the name of the
    // nested enum. The constraint and its count are independent entries, each with its own setter.
    grid.Property("cellSize", &GridLayoutGroup::CellSize, &GridLayoutGroup::SetCellSize)
        .Property("spacing", &GridLayoutGroup::Spacing, &GridLayoutGroup::SetSpacing)
        .EnumProperty("childAlignment", &GridLayoutGroup::ChildAlignment, &GridLayoutGroup::SetChildAlignment,
                      AnchorNames())
        .EnumProperty("startCorner", &GridLayoutGroup::StartCorner, &GridLayoutGroup::SetStartCorner,
                      std::vector<std::pair<std::string, GridLayoutGroup::Corner>>{
                          {"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                          {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                          {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                          {"LowerRight", GridLayoutGroup::Corner::LowerRight}})
        .EnumProperty("startAxis", &GridLayoutGroup::StartAxis, &GridLayoutGroup::SetStartAxis,
                      std::vector<std::pair<std::string, GridLayoutGroup::Axis>>{
                          {"Horizontal", GridLayoutGroup::Axis::Horizontal},
                          {"Vertical", GridLayoutGroup::Axis::Vertical}})
        .EnumProperty("constraint", &GridLayoutGroup::GetConstraint, &GridLayoutGroup::SetConstraint,
                      std::vector<std::pair<std::string, GridLayoutGroup::Constraint>>{
                          {"Flexible", GridLayoutGroup::Constraint::Flexible},
                          {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                          {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}})
        .Property("constraintCount", &GridLayoutGroup::ConstraintCount, &GridLayoutGroup::SetConstraintCount);
}

}  // namespace

// Call this before anything looks up a UI component by name: the names in RegisterBasics enter the
// registry only when it runs. RegisterBasics is local to this source file, so other code reaches
// it only through here.
void RegisterUIComponents() {
    RegisterBasics();
    RegisterWidgets();
}

}  // namespace engine
