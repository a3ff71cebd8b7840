#pragma once

#include <memory>
#include <string>

#include "display/DisplayObject.h"
#include "display/EventLoop.h"
#include "display/TextField.h"

namespace app {

/// Four decimal digits, each drawn uniformly from 0 to 9 by a generator seeded from the
/// system's random source (never from the clock: a guessable code proves nothing).
std::string drawCode();

/// The resend countdown shared by registration and the password reset: `sendTxt` counts the
/// seconds down in place of `sendBtn`, which returns when the count reaches 0.
class CodeCountdown {
public:
    static constexpr int seconds = 90;

    CodeCountdown(display::DisplayObjectPtr sendBtn, display::TextFieldPtr sendTxt);
    ~CodeCountdown();
    CodeCountdown(const CodeCountdown&) = delete;
    CodeCountdown& operator=(const CodeCountdown&) = delete;

    /// Starts from 90: sendBtn hidden, sendTxt "90秒后可重新发送", one tick a second.
    void start();
    /// Stops the count and brings sendBtn back at once.
    void reset();
    bool running() const { return timer_ != 0; }
    int remaining() const { return count_; }

private:
    void tick();
    void show();

    display::DisplayObjectPtr sendBtn_;
    display::TextFieldPtr sendTxt_;
    int count_ = 0;
    display::TimerId timer_ = 0;
};

} // namespace app
