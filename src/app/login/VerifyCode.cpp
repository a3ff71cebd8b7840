/*
 * Draws numeric codes and runs the wait before another code may be requested. The count decides
 * what is seen: above 0 the text replaces the button, at 0 the button is back. Starting, ticking
 * and resetting all change the count and then redraw from it.
 */
#include "app/login/VerifyCode.h"

#include <random>

#include "app/Services.h"

namespace app {

std::string drawCode() {
    // Built and seeded once, on the first call; later calls continue the same sequence.
    static std::mt19937 generator = [] {
        std::random_device source;
        std::seed_seq seed{source(), source(), source(), source(), source(), source(), source(), source()};
        return std::mt19937(seed);
    }();
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code;
    // Digits are appended as characters, so leading zeros survive: 0, 0, 7, 3 gives "0073".
    for (int i = 0; i < 4; ++i) code += static_cast<char>('0' + digit(generator));
    return code;
}

CodeCountdown::CodeCountdown(display::DisplayObjectPtr sendBtn, display::TextFieldPtr sendTxt)
    : sendBtn_(std::move(sendBtn)), sendTxt_(std::move(sendTxt)) {
    reset();
}

CodeCountdown::~CodeCountdown() {
    // The loop may already be gone when the application shuts down, hence the extra check.
    if (timer_ != 0 && services().loop) services().loop->cancel(timer_);
}

void CodeCountdown::start() {
    // Cancels a count still running; otherwise two timers would tick and the seconds would pass
    // twice as fast.
    reset();
    count_ = seconds;
    show();
    // The countdown dies with its owner (the destructor cancels it), so `this` stays valid.
    timer_ = services().loop->setInterval(1000, [this] { tick(); });
}

void CodeCountdown::reset() {
    if (timer_ != 0) services().loop->cancel(timer_);
    timer_ = 0;
    count_ = 0;
    show();
}

// The first tick turns 90 into 89; the one that reaches 0 resets, which cancels the timer and
// returns the button.
void CodeCountdown::tick() {
    --count_;
    if (count_ <= 0) {
        reset();
        return;
    }
    show();
}

void CodeCountdown::show() {
    const bool counting = count_ > 0;
    sendBtn_->visible = !counting;
    sendTxt_->visible = counting;
    sendTxt_->setText(counting ? std::to_string(count_) + "秒后可重新发送" : std::string());
}

} // namespace app
