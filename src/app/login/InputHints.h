#pragma once

#include <string>
#include <utility>
#include <vector>

#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

/// The grey hint drawn in an empty input field ("请输入手机号"): artwork draws it as a label
/// named after the field (`nameTxt` -> `nameHint`) beneath it; it shows while the field is
/// empty and not being edited.
class InputHints {
public:
    /// Binds the hints of the named fields of `page` (fields without a hint are skipped).
    void bind(const display::Sprite& page, const std::vector<std::string>& fieldNames);
    /// Redraws every hint after code set a field's text.
    void sync() const;

private:
    std::vector<std::pair<display::TextFieldPtr, display::DisplayObjectPtr>> pairs_;
    std::vector<display::Subscription> subscriptions_;
};

} // namespace app
