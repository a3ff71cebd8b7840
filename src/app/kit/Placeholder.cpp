/*
 * Tells the hint from written text by comparing strings, so typing exactly the hint counts as
 * blank. `bind` shows the hint and the two focus listeners then swap it out and in.
 */
#include "app/kit/Placeholder.h"

#include "app/kit/MySprite.h"
#include "display/Event.h"

namespace app {

Placeholder Placeholder::bind(MySprite& page, display::TextFieldPtr field, std::string hint) {
    Placeholder p;
    p.field_ = std::move(field);
    p.hint_ = std::move(hint);
    // Read before the hint is shown, because `setText` recolours the field and the colour for
    // written text would be lost.
    p.typed_ = p.field_->format().color;
    p.setText(p.hint_);
    // The listeners live on the field itself, so the raw pointer never outlives it.
    auto* f = p.field_.get();
    page.listenOn(*f, display::EventType::focusIn, [f, hint = p.hint_, typed = p.typed_](display::Event&) {
        if (f->text() != hint) return;
        f->setText("");
        f->setColor(typed);
    });
    page.listenOn(*f, display::EventType::focusOut, [f, hint = p.hint_](display::Event&) {
        if (!f->text().empty()) return;
        f->setText(hint);
        f->setColor(COLOR);
    });
    return p;
}

void Placeholder::setText(std::string text) const {
    if (!field_) return;
    field_->setColor(text == hint_ ? COLOR : typed_);
    field_->setText(std::move(text));
}

bool Placeholder::blank() const { return !field_ || field_->text().empty() || field_->text() == hint_; }

} // namespace app
