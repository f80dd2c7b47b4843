// Automatic layout: elements that report sizes, controllers that place and size rectangles.
//
// Every frame, before events and drawing, the UI system lays out each active canvas in four passes
// (sizes in canvas pixels):
//   1. widths: each object's ILayoutElement components compute their horizontal sizes, children
//      before parents (a layout group sums its children);
//   2. each object's ILayoutController components set widths, parents before children (a
//      ContentSizeFitter sizes its own object first, then a layout group places its children);
//   3. and 4. the same for heights, so a text's height is measured at its final width.
// An object's min / preferred / flexible size on an axis is the largest value reported by its
// layout elements of the highest priority (a LayoutElement has priority 1 and overrides the others;
// values below 0 mean "not given"). Without any layout element all three are 0. The preferred size
// is never below the min size.
//
// Children that a layout group places have their anchors, anchored position and size along the
// group's axes set every frame (anchors at the parent's top-left corner); set these yourself only on
// objects that no group drives. Inactive children and children with LayoutElement::IgnoreLayout are
// left out.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1.0f; }
    virtual float PreferredWidth() const { return -1.0f; }
    virtual float FlexibleWidth() const { return -1.0f; }
    virtual float MinHeight() const { return -1.0f; }
    virtual float PreferredHeight() const { return -1.0f; }
    virtual float FlexibleHeight() const { return -1.0f; }
    virtual int LayoutPriority() const { return 0; }
};

struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Controllers of an object run self-sizing ones (fitters) before the ones that place children.
    virtual bool ControlsOwnSize() const { return false; }
};

class LayoutUtility {
public:
    using Axis = RectTransform::Axis;
    // The sizes of an object on an axis as described above (0 when it reports none).
    static float GetMinSize(const RectTransform& rect, Axis axis);
    static float GetPreferredSize(const RectTransform& rect, Axis axis);
    static float GetFlexibleSize(const RectTransform& rect, Axis axis);
};

// Overrides the sizes an object reports to layout groups and fitters, or keeps it out of layout.
class LayoutElement : public Component, public ILayoutElement {
public:
    bool IgnoreLayout() const { return m_IgnoreLayout; }
    void SetIgnoreLayout(bool value) { m_IgnoreLayout = value; }
    float MinWidth() const override { return m_MinWidth; }
    void SetMinWidth(float value) { m_MinWidth = value; }
    float MinHeight() const override { return m_MinHeight; }
    void SetMinHeight(float value) { m_MinHeight = value; }
    float PreferredWidth() const override { return m_PreferredWidth; }
    void SetPreferredWidth(float value) { m_PreferredWidth = value; }
    float PreferredHeight() const override { return m_PreferredHeight; }
    void SetPreferredHeight(float value) { m_PreferredHeight = value; }
    float FlexibleWidth() const override { return m_FlexibleWidth; }
    void SetFlexibleWidth(float value) { m_FlexibleWidth = value; }
    float FlexibleHeight() const override { return m_FlexibleHeight; }
    void SetFlexibleHeight(float value) { m_FlexibleHeight = value; }
    int LayoutPriority() const override { return 1; }

private:
    bool m_IgnoreLayout = false;
    float m_MinWidth = -1.0f;
    float m_MinHeight = -1.0f;
    float m_PreferredWidth = -1.0f;
    float m_PreferredHeight = -1.0f;
    float m_FlexibleWidth = -1.0f;
    float m_FlexibleHeight = -1.0f;
};

// Sizes its own object to its min or preferred size (for example a text's, or a layout group's sum
// of its children), per axis; Unconstrained leaves that axis alone.
class ContentSizeFitter : public Component, public ILayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return m_HorizontalFit; }
    void SetHorizontalFit(FitMode mode) { m_HorizontalFit = mode; }
    FitMode VerticalFit() const { return m_VerticalFit; }
    void SetVerticalFit(FitMode mode) { m_VerticalFit = mode; }

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    bool ControlsOwnSize() const override { return true; }

private:
    void Fit(RectTransform::Axis axis, FitMode mode);
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
};

// The base of the layout groups: padding, child alignment, the children it places.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    const RectOffset& Padding() const { return m_Padding; }
    void SetPadding(RectOffset padding) { m_Padding = padding; }
    TextAnchor ChildAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor alignment) { m_ChildAlignment = alignment; }

    float MinWidth() const override { return m_TotalMin[0]; }
    float PreferredWidth() const override { return m_TotalPreferred[0]; }
    float FlexibleWidth() const override { return m_TotalFlexible[0]; }
    float MinHeight() const override { return m_TotalMin[1]; }
    float PreferredHeight() const override { return m_TotalPreferred[1]; }
    float FlexibleHeight() const override { return m_TotalFlexible[1]; }

protected:
    // The active children that take part in layout, in sibling order (gathered by the horizontal
    // input pass).
    std::vector<RectTransform*> m_Children;
    void GatherChildren();
    RectTransform& Own() const;
    // Fraction of free space before the children on an axis (0 start, 0.5 centre, 1 end).
    float AlignmentOnAxis(int axis) const;
    // Offset of a block of the given size from the start edge of the padded area.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places child along axis: pos from the parent's left (or top) edge, with size when given.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
    void SetLayoutInput(int axis, float totalMin, float totalPreferred, float totalFlexible);

private:
    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    float m_TotalMin[2] = {0, 0};
    float m_TotalPreferred[2] = {0, 0};
    float m_TotalFlexible[2] = {0, 0};
};

// Places the children in one row (Horizontal) or column (Vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { m_Spacing = spacing; }
    // Size the children from their layout sizes (otherwise their own sizes are kept).
    bool ChildControlWidth() const { return m_ChildControl[0]; }
    void SetChildControlWidth(bool value) { m_ChildControl[0] = value; }
    bool ChildControlHeight() const { return m_ChildControl[1]; }
    void SetChildControlHeight(bool value) { m_ChildControl[1] = value; }
    // Share free space among the children (as if each had a flexible size of at least 1).
    bool ChildForceExpandWidth() const { return m_ChildForceExpand[0]; }
    void SetChildForceExpandWidth(bool value) { m_ChildForceExpand[0] = value; }
    bool ChildForceExpandHeight() const { return m_ChildForceExpand[1]; }
    void SetChildForceExpandHeight(bool value) { m_ChildForceExpand[1] = value; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_Vertical(vertical) {}

private:
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    void ChildSizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
    bool m_Vertical;
    float m_Spacing = 0.0f;
    bool m_ChildControl[2] = {false, false};
    bool m_ChildForceExpand[2] = {true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Places the children in a grid of equal cells, filling rows (or columns) from a start corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 CellSize() const { return m_CellSize; }
    void SetCellSize(Vector2 size) { m_CellSize = size; }
    Vector2 Spacing() const { return m_Spacing; }
    void SetSpacing(Vector2 spacing) { m_Spacing = spacing; }
    Corner StartCorner() const { return m_StartCorner; }
    void SetStartCorner(Corner corner) { m_StartCorner = corner; }
    Axis StartAxis() const { return m_StartAxis; }
    void SetStartAxis(Axis axis) { m_StartAxis = axis; }
    engine::GridLayoutGroup::Constraint GetConstraint() const { return m_Constraint; }
    void SetConstraint(engine::GridLayoutGroup::Constraint constraint) { m_Constraint = constraint; }
    int ConstraintCount() const { return m_ConstraintCount; }
    void SetConstraintCount(int count) { m_ConstraintCount = count < 1 ? 1 : count; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCells(int axis);
    Vector2 m_CellSize{100.0f, 100.0f};
    Vector2 m_Spacing;
    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Constraint m_Constraint = Constraint::Flexible;
    int m_ConstraintCount = 2;
};

}  // namespace engine
