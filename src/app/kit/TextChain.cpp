#include "app/kit/TextChain.h"

#include <memory>

#include "app/kit/MySprite.h"
#include "app/manager/Api.h"
#include "app/manager/Records.h"

namespace app {

namespace {

void sendFrom(MySprite& page, std::shared_ptr<const std::vector<Text>> texts, size_t next) {
    if (next >= texts->size()) return;
    const Text& text = (*texts)[next];
    // The handler holds the page only through the request, which keeps it for afterLeaving.
    page.urlLoad(api::customer_sendMessage, {{"phoneNum", text.phoneNum}, {"msg", text.msg}},
                 [&page, texts, next](const MySprite::Json& answer) {
                     if (rec::ok(answer)) sendFrom(page, texts, next + 1);
                 },
                 {}, {.loading = false, .afterLeaving = true});
}

} // namespace

void sendTextChain(MySprite& page, std::vector<Text> texts) {
    sendFrom(page, std::make_shared<const std::vector<Text>>(std::move(texts)), 0);
}

} // namespace app
