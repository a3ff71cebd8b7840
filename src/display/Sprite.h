#pragma once

#include "display/DisplayObject.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace display {

/// A missing or mistyped child in a typed lookup: names the owner (artwork symbol), the path
/// and the expected type.
class LookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A container: an ordered child list, the last child on top.
///
///     auto row = std::make_shared<display::Sprite>();
///     row->mouseChildren = false;            // taps anywhere in the row name the row
///     info->addChild(row)->y = info->height(); // stack rows
class Sprite : public DisplayObject {
public:
    static constexpr const char* staticTypeName = "Sprite";
    const char* typeName() const override { return staticTypeName; }
    ~Sprite() override;

    /// False makes this container the target of every hit inside it.
    bool mouseChildren = true;
    /// The artwork symbol this container was built from ("LoginPage"), empty otherwise; lookup
    /// errors name it.
    std::string symbol;

    /// Adds on top (moving it from any previous parent) and returns the child.
    template <class T>
    std::shared_ptr<T> addChild(std::shared_ptr<T> child) {
        addChildAt(child, static_cast<int>(children_.size()));
        return child;
    }
    /// Inserts at `index` (clamped to 0..numChildren); throws std::invalid_argument when the
    /// child is null, this container, or one of its ancestors.
    void addChildAt(std::shared_ptr<DisplayObject> child, int index);
    /// Removes a child; false when it is not a child of this container.
    bool removeChild(DisplayObject* child);
    bool removeChild(const std::shared_ptr<DisplayObject>& child) { return removeChild(child.get()); }
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    void removeChildren();

    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    std::shared_ptr<DisplayObject> childAt(int index) const;
    /// -1 when not a child.
    int childIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    /// True for this container itself and any descendant.
    bool contains(const DisplayObject* obj) const;

    /// The first child with that instance name, or nullptr.
    std::shared_ptr<DisplayObject> getChildByName(std::string_view name) const;
    /// A dotted path of instance names ("titleBar.titleTxt"), or nullptr.
    std::shared_ptr<DisplayObject> find(std::string_view path) const;

    /// Typed lookup by dotted path; throws LookupError naming the symbol, the path and the
    /// expected type when the child is missing or of another type.
    ///
    ///     auto title = page->child<display::TextField>("titleBar.titleTxt");
    template <class T>
    std::shared_ptr<T> child(std::string_view path) const {
        auto obj = find(path);
        if (!obj) throw LookupError(missingMessage(path, T::staticTypeName));
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (!typed) throw LookupError(mistypedMessage(path, T::staticTypeName, *obj));
        return typed;
    }
    /// Like child<T>, but nullptr when missing or of another type.
    template <class T>
    std::shared_ptr<T> childOrNull(std::string_view path) const {
        return std::dynamic_pointer_cast<T>(find(path));
    }

    /// Extent of the visible children's bounds (masks excluded).
    std::optional<Rect> localBounds() const override;
    DisplayObject* hit(Point stagePoint, const Matrix& parentToStage, bool anyPart) override;

protected:
    void stageChanged(bool added) override;

private:
    std::string owner() const;
    std::string missingMessage(std::string_view path, const char* expected) const;
    std::string mistypedMessage(std::string_view path, const char* expected, const DisplayObject& found) const;

    std::vector<std::shared_ptr<DisplayObject>> children_;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace display
