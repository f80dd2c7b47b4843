// EventTrigger: a base for components that take pointer and selection events on their object by
// overriding virtual functions (each does nothing by default). It takes enter, exit, down, up,
// click, select, update-selected and move events; it does not take drags, so a drag that starts on
// it goes on to a scroll view above it.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UIEventData.h"

namespace engine {

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public ISelectHandler,
                     public IUpdateSelectedHandler,
                     public IMoveHandler {
public:
    void OnPointerEnter(PointerEventData&) override {}
    void OnPointerExit(PointerEventData&) override {}
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData&) override {}
    void OnPointerClick(PointerEventData&) override {}
    void OnSelect(BaseEventData&) override {}
    void OnUpdateSelected(BaseEventData&) override {}
    void OnMove(AxisEventData&) override {}
};

}  // namespace engine
