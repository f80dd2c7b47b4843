/*
 * Measures and places child rectangles, one axis at a time. The calculate methods work out
 * minimum, preferred and flexible sizes, and the set methods turn them and the group's real size
 * into child positions. CalculateLayoutInputHorizontal has to run first, because it gathers the
 * child list that the other passes reuse. The vertical measure of a flexible grid also reads the
 * current width, so the width should be settled by then. LayoutUtility supplies the sizes of
 * single objects, combined from their layout elements.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

using Axis = RectTransform::Axis;

// Axes are passed around as 0 for horizontal and 1 for vertical, which also index the per-axis
// arrays.
int Index(Axis axis) {
    return axis == Axis::Horizontal ? 0 : 1;
}

float Component2(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

enum class Property { Min, Preferred, Flexible };

float Read(const ILayoutElement& e, Property p, int axis) {
    switch (p) {
        case Property::Min:
            return axis == 0 ? e.MinWidth() : e.MinHeight();
        case Property::Preferred:
            return axis == 0 ? e.PreferredWidth() : e.PreferredHeight();
        case Property::Flexible:
            return axis == 0 ? e.FlexibleWidth() : e.FlexibleHeight();
    }
    return -1.0f;
}

// The largest value of the highest priority among the object's enabled layout elements; 0 when none.
float LayoutProperty(const RectTransform& rect, Property p, int axis) {
    float best = 0.0f;
    int bestPriority = std::numeric_limits<int>::min();
    for (Component* c : rect.GetGameObject().Components()) {
        const auto* element = dynamic_cast<const ILayoutElement*>(c);
        if (!element || !c->Enabled())
            continue;
        const float value = Read(*element, p, axis);
        // A negative value means the element has no say. It is skipped before priorities are
        // compared, so a priority 1 element returning -1 does not hide a priority 0 element
        // returning 80.
        if (value < 0.0f)
            continue;
        const int priority = element->LayoutPriority();
        // A higher priority wins even with a smaller value: 100 at priority 0 and 40 at priority 1
        // give 40. Equal priorities keep the larger value.
        if (priority > bestPriority) {
            best = value;
            bestPriority = priority;
        } else if (priority == bestPriority && value > best) {
            best = value;
        }
    }
    return best;
}

// A disabled LayoutElement does not take its object out of the layout.
bool IgnoresLayout(const GameObject& object) {
    const auto* element = object.GetComponent<LayoutElement>();
    return element && element->Enabled() && element->IgnoreLayout();
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, Axis axis) {
    return LayoutProperty(rect, Property::Min, Index(axis));
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, Axis axis) {
    const int i = Index(axis);
    // Preferred is never below the minimum: a minimum of 50 with a preferred size of 30 gives 50.
    return std::max(LayoutProperty(rect, Property::Min, i), LayoutProperty(rect, Property::Preferred, i));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, Axis axis) {
    return LayoutProperty(rect, Property::Flexible, Index(axis));
}

// ---- ContentSizeFitter ------------------------------------------------------------------------

void ContentSizeFitter::Fit(RectTransform::Axis axis, FitMode mode) {
    RectTransform* own = GetRectTransform(*this);
    // An unconstrained axis is left untouched, so its size can be set elsewhere.
    if (mode == FitMode::Unconstrained || !own)
        return;
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*own, axis)
                                                : LayoutUtility::GetPreferredSize(*own, axis);
    own->SetSizeWithCurrentAnchors(axis, size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    Fit(Axis::Horizontal, m_HorizontalFit);
}

void ContentSizeFitter::SetLayoutVertical() {
    Fit(Axis::Vertical, m_VerticalFit);
}

// ---- LayoutGroup ------------------------------------------------------------------------------

RectTransform& LayoutGroup::Own() const {
    // The result is dereferenced unchecked, so a group's object must have a RectTransform.
    return *GetRectTransform(*this);
}

// Rebuilds the list in child order, which is also the placement order. The pointers are not owned,
// so the list is only good while those children exist.
void LayoutGroup::GatherChildren() {
    m_Children.clear();
    for (const auto& child : GetGameObject().Children()) {
        // Tests the child's own active flag; a child skipped here takes up no space and no
        // spacing.
        if (!child->ActiveSelf() || child->IsDestroyed() || IgnoresLayout(*child))
            continue;
        if (RectTransform* rect = GetRectTransform(*child))
            m_Children.push_back(rect);
    }
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The alignment is read as a 3 by 3 grid, row by row: value 5 has column 2 and row 1, giving
    // 1.0 across and 0.5 down.
    const int a = static_cast<int>(m_ChildAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Distance from the left or top edge to the content. With 300 available, padding 10 on each side
// and 200 required, the surplus is 80, so centred content starts at 10 + 40 = 50. A negative
// surplus moves centred content out past both edges evenly.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float padding = static_cast<float>(axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical());
    const float available = Component2(Own().Rect().Size(), axis);
    const float surplus = available - (requiredSpaceWithoutPadding + padding);
    return static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Vertical positions are measured down from the top edge, so a growing pos moves children
    // downward.
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    // Without a given size the child keeps its own, read from its size delta.
    SetChildAlongAxis(child, axis, pos, Component2(child.SizeDelta(), axis));
}

void LayoutGroup::SetLayoutInput(int axis, float totalMin, float totalPreferred, float totalFlexible) {
    m_TotalMin[axis] = totalMin;
    m_TotalPreferred[axis] = totalPreferred;
    m_TotalFlexible[axis] = totalFlexible;
}

// ---- HorizontalOrVerticalLayoutGroup ----------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
    const Axis a = axis == 0 ? Axis::Horizontal : Axis::Vertical;
    // A child whose size is not controlled counts with its present size as both minimum and
    // preferred, so it is not squeezed or stretched.
    if (!m_ChildControl[axis]) {
        min = Component2(child.SizeDelta(), axis);
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, a);
        preferred = LayoutUtility::GetPreferredSize(child, a);
        flexible = LayoutUtility::GetFlexibleSize(child, a);
    }
    // Force expand gives each child a weight of at least 1. For an uncontrolled child this widens
    // its slot but not the child.
    if (m_ChildForceExpand[axis])
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
    const float padding = static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    // True when the axis runs across the stacking direction: the horizontal axis of a vertical
    // group, or the vertical axis of a horizontal one.
    const bool alongOtherAxis = m_Vertical != (axis == 1);
    for (RectTransform* child : m_Children) {
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(*child, axis, min, preferred, flexible);
        // Across the stack the largest child decides; along it the sizes add up.
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a gap after every child, one too many. Three children of 50 with spacing 10
    // and padding 20 give 20 + 180 - 10 = 190.
    if (!alongOtherAxis && !m_Children.empty()) {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInput(axis, totalMin, totalPreferred, totalFlexible);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    const float size = Component2(Own().Rect().Size(), axis);
    const float padding = static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
    const bool alongOtherAxis = m_Vertical != (axis == 1);
    const float alignment = AlignmentOnAxis(axis);
    if (alongOtherAxis) {
        const float innerSize = size - padding;
        for (RectTransform* child : m_Children) {
            float min = 0, preferred = 0, flexible = 0;
            ChildSizes(*child, axis, min, preferred, flexible);
            // The child fills the inner size between its minimum and preferred sizes. With 180
            // inside, minimum 50 and preferred 100 it gets 100, but any flexible weight lets it
            // take the 180.
            const float required = std::clamp(innerSize, min, flexible > 0.0f ? size : preferred);
            const float start = StartOffset(axis, required);
            if (m_ChildControl[axis]) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // An uncontrolled child is aligned inside its slot: a 60 wide child in a slot of
                // 100 moves by 20 when centred.
                const float offsetInCell = (required - Component2(child->SizeDelta(), axis)) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    const float totalMin = axis == 0 ? MinWidth() : MinHeight();
    const float totalPreferred = axis == 0 ? PreferredWidth() : PreferredHeight();
    const float totalFlexible = axis == 0 ? FlexibleWidth() : FlexibleHeight();
    float pos = static_cast<float>(axis == 0 ? Padding().left : Padding().top);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - totalPreferred;
    if (surplus > 0.0f) {
        // Without flexible children the whole block is aligned in the spare room. Otherwise the
        // room is shared by weight: 90 spare over weights 1 and 2 gives 30 and 60.
        if (totalFlexible == 0.0f) {
            // Padding is taken off because StartOffset adds it again.
            pos = StartOffset(axis, totalPreferred - padding);
        } else {
            flexibleMultiplier = surplus / totalFlexible;
        }
    }
    float minMaxLerp = 0.0f;
    // Where the group's size lies between the two totals. At 150 between 100 and 200 the factor is
    // 0.5, so a child with minimum 20 and preferred 60 gets 40. Equal totals would divide by zero
    // and need no blending.
    if (totalMin != totalPreferred)
        minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    for (RectTransform* child : m_Children) {
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(*child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp;
        childSize += flexible * flexibleMultiplier;
        if (m_ChildControl[axis]) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - Component2(child->SizeDelta(), axis)) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Advances by the slot size, not the child's own, so an uncontrolled child does not shift
        // the ones after it.
        pos += childSize + m_Spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    GatherChildren();
    CalcAlongAxis(0);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1);
}

void HorizontalOrVerticalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0);
}

void HorizontalOrVerticalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1);
}

// ---- GridLayoutGroup --------------------------------------------------------------------------

namespace {
int CeilDiv(int a, int b) {
    // Rounds up, so 7 items in rows of 3 need 3 rows. A divisor of 0 or less gives 0.
    return b <= 0 ? 0 : (a + b - 1) / b;
}
// How many cells of size cell with spacing fit into the length (at least 1).
int CellsThatFit(float length, float cell, float spacing) {
    if (cell + spacing <= 0.0f)
        return std::numeric_limits<int>::max();
    // One spacing is added to the length because n cells have n - 1 gaps: 320 with cells of 100
    // and spacing 10 gives 330 / 110 = 3. The small extra keeps rounding from losing a cell that
    // fits exactly.
    return std::max(1, static_cast<int>(std::floor((length + spacing + 0.001f) / (cell + spacing))));
}
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    GatherChildren();
    const int count = static_cast<int>(m_Children.size());
    int minColumns = 0;
    int preferredColumns = 0;
    if (m_Constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = m_ConstraintCount;
    } else if (m_Constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, m_ConstraintCount);
    } else {
        // An unconstrained grid can shrink to one column and prefers a roughly square shape: 7
        // children ask for 3 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float padding = static_cast<float>(Padding().Horizontal());
    const float width = m_CellSize.x + m_Spacing.x;
    // Each column brings a spacing and the last one is taken off. The flexible size of -1 states
    // no value, which LayoutProperty skips.
    SetLayoutInput(0, padding + width * static_cast<float>(minColumns) - m_Spacing.x,
                   padding + width * static_cast<float>(preferredColumns) - m_Spacing.x, -1.0f);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(m_Children.size());
    int minRows = 0;
    if (m_Constraint == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, m_ConstraintCount);
    } else if (m_Constraint == Constraint::FixedRowCount) {
        minRows = m_ConstraintCount;
    } else {
        // The height depends on how many columns fit the width the group has now, so a later
        // change of width makes this result stale.
        const float width = Own().Rect().width;
        const int columns =
            CellsThatFit(width - static_cast<float>(Padding().Horizontal()), m_CellSize.x, m_Spacing.x);
        minRows = CeilDiv(count, columns);
    }
    const float height = static_cast<float>(Padding().Vertical()) +
                         (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    // Once the row count is known the height is fixed, so minimum and preferred are the same.
    SetLayoutInput(1, height, height, -1.0f);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    SetCells(0);
}

void GridLayoutGroup::SetLayoutVertical() {
    SetCells(1);
}

// Each call works out the full grid on both axes but writes only the requested one, so both calls
// are needed to place the children.
void GridLayoutGroup::SetCells(int axis) {
    const int count = static_cast<int>(m_Children.size());
    // With no children the clamps below would get an upper bound of 0 under a lower bound of 1.
    if (count == 0)
        return;
    const Vector2 size = Own().Rect().Size();
    int cellsX = 1;
    int cellsY = 1;
    if (m_Constraint == Constraint::FixedColumnCount) {
        cellsX = m_ConstraintCount;
        cellsY = count > cellsX ? CeilDiv(count, cellsX) : 1;
    } else if (m_Constraint == Constraint::FixedRowCount) {
        cellsY = m_ConstraintCount;
        cellsX = count > cellsY ? CeilDiv(count, cellsY) : 1;
    } else {
        cellsX = CellsThatFit(size.x - static_cast<float>(Padding().Horizontal()), m_CellSize.x, m_Spacing.x);
        cellsY = CellsThatFit(size.y - static_cast<float>(Padding().Vertical()), m_CellSize.y, m_Spacing.y);
    }
    // The start corner is split into a right flag (remainder) and a bottom flag (quotient): value
    // 3 starts at the bottom right.
    const int cornerX = static_cast<int>(m_StartCorner) % 2;
    const int cornerY = static_cast<int>(m_StartCorner) / 2;
    int perMainAxis = 0;
    int actualX = 0;
    int actualY = 0;
    if (m_StartAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // Only occupied columns and rows count for alignment: when 8 columns fit but there are 3
        // children, the block is 3 wide and 1 high.
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, CeilDiv(count, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, CeilDiv(count, perMainAxis));
    }
    const float requiredX =
        static_cast<float>(actualX) * m_CellSize.x + static_cast<float>(actualX - 1) * m_Spacing.x;
    const float requiredY =
        static_cast<float>(actualY) * m_CellSize.y + static_cast<float>(actualY - 1) * m_Spacing.y;
    const float startX = StartOffset(0, requiredX);
    const float startY = StartOffset(1, requiredY);
    for (int i = 0; i < count; ++i) {
        int posX = 0;
        int posY = 0;
        // Children fill the start axis first. With 3 per line, child 5 goes to column 2, row 1
        // when filling rows, and to column 1, row 2 when filling columns.
        if (m_StartAxis == Axis::Horizontal) {
            posX = i % perMainAxis;
            posY = i / perMainAxis;
        } else {
            posX = i / perMainAxis;
            posY = i % perMainAxis;
        }
        // Starting from the right or bottom mirrors the position within the occupied cells: with 3
        // columns, column 0 becomes column 2.
        if (cornerX == 1)
            posX = actualX - 1 - posX;
        if (cornerY == 1)
            posY = actualY - 1 - posY;
        RectTransform& child = *m_Children[static_cast<std::size_t>(i)];
        // The cell size is imposed on the child, whatever its own preferred size.
        if (axis == 0) {
            SetChildAlongAxis(child, 0, startX + (m_CellSize.x + m_Spacing.x) * static_cast<float>(posX),
                              m_CellSize.x);
        } else {
            SetChildAlongAxis(child, 1, startY + (m_CellSize.y + m_Spacing.y) * static_cast<float>(posY),
                              m_CellSize.y);
        }
    }
}

}  // namespace engine
