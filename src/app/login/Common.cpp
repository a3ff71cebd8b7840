#include "app/login/Common.h"

#include "app/AttView.h"
#include "app/orvessa.h"
#include "display/Utf8.h"

namespace app {

void toast(const std::string& text) {
    if (orvessa::myAtt) orvessa::myAtt->showAtt(text);
}

std::size_t chars(std::string_view text) { return display::utf8::length(text); }

} // namespace app
