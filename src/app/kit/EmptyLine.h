#pragma once

#include <memory>
#include <string>

#include "app/kit/ScrollArea.h"
#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

/// The centred grey line a list shows in its window instead of rows ("暂无地址", the network
/// notice). It is made on the first text and stays over the window's parent.
class EmptyLine {
public:
    explicit EmptyLine(ScrollArea& scroll) : scroll_(scroll) {}

    /// Shows `text` in the middle of the window; "" hides the line.
    void say(const std::string& text) {
        if (text.empty() && !field_) return;
        if (!field_) {
            const auto& mask = scroll_.maskMc();
            field_ = std::make_shared<display::TextField>(display::TextKind::Dynamic, mask->width(), 60);
            field_->name = "emptyTxt";
            auto format = field_->format();
            format.color = 0xFF999999;
            format.align = display::TextAlign::Center;
            format.valign = display::TextVAlign::Middle;
            field_->setFormat(format);
            field_->x = mask->x;
            if (auto* parent = dynamic_cast<display::Sprite*>(mask->parent())) parent->addChild(field_);
        }
        field_->y = scroll_.maskTop() + (scroll_.maskHeight() - field_->boxHeight()) / 2;
        field_->setText(text);
        field_->visible = shown_ && !text.empty();
    }
    /// Hides the line while its list is not on view (a tab that is not current), and shows what
    /// it says again when the list is.
    void setShown(bool shown) {
        shown_ = shown;
        if (field_) field_->visible = shown && !field_->text().empty();
    }
    /// The line on view ("" when hidden).
    std::string text() const { return field_ && field_->visible ? field_->text() : std::string(); }
    /// The line's field once made, for hit tests.
    const display::TextFieldPtr& field() const { return field_; }

private:
    ScrollArea& scroll_;
    display::TextFieldPtr field_;
    bool shown_ = true;
};

} // namespace app
