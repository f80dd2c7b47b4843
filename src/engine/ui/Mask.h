// Mask: clips the drawing and the pointer hits of everything below its object to its rectangle.
//
// The clip is the axis-aligned bounding box of the object's rectangle on the screen (a rotated mask
// clips to the box around it). Masks nest: the clip is the overlap of every mask above. The object's
// own graphic is drawn unless ShowMaskGraphic() is off; it still takes pointer hits either way.
// Scroll views use one on their viewport.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class Mask : public Component {
public:
    bool ShowMaskGraphic() const { return m_ShowMaskGraphic; }
    void SetShowMaskGraphic(bool value) { m_ShowMaskGraphic = value; }

private:
    bool m_ShowMaskGraphic = true;
};

}  // namespace engine
