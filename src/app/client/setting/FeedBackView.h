/*
 * Declares the feedback page: its texts, and the controls that init looks up and send uses later.
 */
#pragma once

#include "app/kit/MySprite.h"
#include "app/kit/Placeholder.h"
#include "display/TextField.h"

namespace app {

/// Feedback: a short text the customer sends to the operator.
class FeedBackView : public MySprite {
public:
    static constexpr const char* PROMPT = "请留下您宝贵的建议或意见，我们会更加努力的！";
    static constexpr const char* EMPTY_TEXT = "\r请输入反馈内容！";
    static constexpr const char* SENT_TEXT = "\r反馈提交成功！";
    static constexpr const char* RETRY_TEXT = "\r请重试！";
    // Set on the field in init; send does not check the length again.
    static constexpr int MAX_CHARS = 75;

    FeedBackView();
    ~FeedBackView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

private:
    void send();

    display::SpritePtr page_;
    display::TextFieldPtr contentTxt_;
    // Kept so that send can name it as the request's control.
    display::DisplayObjectPtr comBtn_;
    Placeholder content_;
};

} // namespace app
