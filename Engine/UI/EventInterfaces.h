#pragma once
// Pointer event data and the handler interfaces a component implements to receive presses,
// clicks and drags from the event system. Handlers are found on the object hit by the
// pointer or on its nearest ancestor that has one.
#include "Engine/Core/Math.h"

namespace zuv {

class GameObject;

struct PointerEventData {
    /// Screen pixels, origin at the top left (as `Input` reports them).
    Vec2 position{};
    Vec2 pressPosition{};
    /// Canvas units of the pressed canvas, origin at the bottom left, y up.
    Vec2 canvasPosition{};
    /// Movement since the previous event, in canvas units, y up.
    Vec2 delta{};
    int button = 0;
    GameObject* pointerEnter = nullptr;  // the object hit at the press
    GameObject* pointerPress = nullptr;  // the object that received the press
    GameObject* pointerDrag = nullptr;   // the object that receives the drag
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

/// Selection changes: a selected input field takes the keyboard focus.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};

}  // namespace zuv
