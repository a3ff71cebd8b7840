/*
 * Keeps each hint's visibility in step with its field. Binding pairs field and hint by name and
 * subscribes to the field's change and focus events; sync applies the same rule to every pair at
 * once.
 */
#include "app/login/InputHints.h"

#include "display/Event.h"

namespace app {

namespace {

void update(const display::TextField& field, display::DisplayObject& hint) {
    hint.visible = field.text().empty() && !field.hasFocus();
}

std::string hintName(const std::string& field) {
    // "nameTxt" becomes "nameHint"; a name without the suffix, or the bare "Txt", is kept whole
    // and only gains "Hint".
    const auto base = field.size() > 3 && field.ends_with("Txt") ? field.substr(0, field.size() - 3) : field;
    return base + "Hint";
}

} // namespace

void InputHints::bind(const display::Sprite& page, const std::vector<std::string>& fieldNames) {
    for (const auto& name : fieldNames) {
        auto field = page.child<display::TextField>(name);
        auto hint = page.find(hintName(name));
        if (!hint) continue;
        // The label must not take the taps meant for its field.
        hint->mouseEnabled = false;
        // Weak references keep the listener from prolonging the life of the field or the hint;
        // once either is gone, the refresh does nothing.
        std::weak_ptr<display::TextField> weakField = field;
        std::weak_ptr<display::DisplayObject> weakHint = hint;
        auto refresh = [weakField, weakHint](display::Event&) {
            auto f = weakField.lock();
            auto h = weakHint.lock();
            if (f && h) update(*f, *h);
        };
        for (const char* type : {display::EventType::change, display::EventType::focusIn, display::EventType::focusOut})
            subscriptions_.push_back(field->listen(type, refresh));
        pairs_.emplace_back(field, hint);
    }
    // No event has fired yet, so the first state is set here.
    sync();
}

void InputHints::sync() const {
    for (const auto& [field, hint] : pairs_) update(*field, *hint);
}

} // namespace app
