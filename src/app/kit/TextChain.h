#pragma once

#include <string>
#include <vector>

namespace app {

class MySprite;

/// One SMS text: its receiver and its words.
struct Text {
    std::string phoneNum;
    std::string msg;
};

/// Sends `texts` in order through `customer_sendMessage`, without the loading overlay, each one
/// only after the previous answer said "1"; a refused or failed step ends the chain. The chain is
/// sent on behalf of `page` but outlives it: a customer who leaves at once still gets the texts.
void sendTextChain(MySprite& page, std::vector<Text> texts);

} // namespace app
