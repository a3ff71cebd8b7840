#pragma once

#include "display/EventDispatcher.h"
#include "display/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace display {

class Sprite;
class Stage;

/// Per-object data a renderer keeps between frames (a text layout, a wrapped picture). The
/// display layer only owns it so it dies with the object.
struct RenderCache {
    virtual ~RenderCache() = default;
};

/// The base of everything on the display tree. Nodes are held by `std::shared_ptr` (make them
/// with `std::make_shared`); a parent owns its children.
///
/// Coordinates: `x`, `y` place the object in its parent's space; `scaleX`/`scaleY` scale its
/// content. `width()`/`height()` are its bounds in the parent's units.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    static constexpr const char* staticTypeName = "DisplayObject";

    DisplayObject() = default;
    ~DisplayObject() override;

    std::string name;
    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double alpha = 1;
    bool visible = true;
    /// False makes the object transparent to the pointer (hits go to what lies beneath).
    bool mouseEnabled = true;
    /// A control the keyboard reaches with Tab (the stage's keyFocus), whatever its kind.
    bool tabEnabled = false;

    virtual const char* typeName() const { return staticTypeName; }

    Sprite* parent() const { return parent_; }
    /// The stage this object is on, or nullptr.
    Stage* stage() const;
    /// Takes the object off its parent (no-op without one).
    void removeFromParent();

    /// Bounds in the object's own space, or nothing when it has no extent.
    virtual std::optional<Rect> localBounds() const { return std::nullopt; }
    /// Bounds in the parent's space (position and scale applied).
    std::optional<Rect> bounds() const;
    double width() const;
    double height() const;
    /// Scales the object so that its width (height) in the parent's units becomes `w` (`h`).
    void setWidth(double w);
    void setHeight(double h);

    /// Parent space <- own space.
    Matrix localMatrix() const { return Matrix::translate(x, y) * Matrix::scale(scaleX, scaleY); }
    /// Stage pixels <- own space (the stage itself is the identity).
    Matrix globalMatrix() const;
    Point localToGlobal(Point p) const { return globalMatrix().apply(p); }
    Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }
    /// The stage's last pointer position in this object's space (0,0 off stage).
    double mouseX() const;
    double mouseY() const;
    /// Bounds on the stage, in stage pixels.
    std::optional<Rect> stageBounds() const;

    /// Clips drawing and hits of this object to the mask's rectangle on the stage. The mask
    /// object is not drawn and takes no hits while it masks something. Pass nullptr to unmask.
    void setMask(std::shared_ptr<DisplayObject> mask);
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    bool isMask() const { return maskUsers_ > 0; }
    /// The mask's rectangle in stage pixels (the mask may live anywhere on the tree; a mask with
    /// no parent is taken in this object's parent space).
    std::optional<Rect> maskStageRect() const;

    /// True when this object and all its ancestors are visible.
    bool visibleInTree() const;

    /// Raises `e` on this object: sets `e.target`, calls this object's listeners, then (when
    /// `e.bubbles`) those of each ancestor up to the stage. Everything on the path is kept alive
    /// for the delivery, so a listener may remove or drop any of them.
    void dispatchEvent(Event& e);

    /// Dotted instance-name path from the top of its tree, for messages ("stage.page.okBtn").
    std::string debugPath() const;

    /// The top-most object under `stagePoint` in this subtree that takes pointer events, or
    /// nullptr. `anyPart` ignores `mouseEnabled` (a container with mouseChildren false asks it).
    virtual DisplayObject* hit(Point stagePoint, const Matrix& parentToStage, bool anyPart);

    /// Renderer-owned cache; see RenderCache.
    mutable std::unique_ptr<RenderCache> renderCache;

protected:
    /// Whether a point in own space lies on this object's drawn content.
    virtual bool hitSelf(Point) const { return false; }
    /// Raises addedToStage / removedFromStage on this object and, for containers, below it.
    virtual void stageChanged(bool added);

private:
    friend class Sprite;
    Sprite* parent_ = nullptr;
    std::shared_ptr<DisplayObject> mask_;
    int maskUsers_ = 0;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

} // namespace display
