#pragma once

#include <memory>
#include <optional>
#include <string>

#include "display/Event.h"
#include "display/Sprite.h"
#include "display/Stage.h"

namespace app {

class AllPages;
class AttView;
class AttTwoBtnView;
class SelListView;

/// The root of the application: scales the 640-unit design to the screen, stacks the six
/// layers (page host, picker, top layer, toast, dialog, loading cover), turns the back key into
/// "backTouched", counts pointer moves for the tap filter, and carries the root events pages
/// use to talk to each other.
class orvessa : public display::Sprite {
public:
    /// The toast shown once when the storage folder takes no write (read-only or full).
    static constexpr const char* STORAGE_FAILED_TEXT = "\r存储空间不可用，数据未能保存";

    orvessa();
    ~orvessa() override;

    /// Full-screen panels that cover every page (payment choice, share sheet, photo picker).
    static inline display::SpritePtr myTop;
    /// True while a panel lies on the top layer: the back key is then the panel's alone.
    static bool topInUse() { return myTop && myTop->numChildren() > 0; }
    static inline std::shared_ptr<SelListView> mySelList;
    static inline std::shared_ptr<AttView> myAtt;
    static inline std::shared_ptr<AttTwoBtnView> myTwoBtnAtt;
    /// The loading cover (artwork LoadingPage); only its visibility is driven.
    static inline display::SpritePtr myLoading;

    std::shared_ptr<AllPages> myAll;

    /// The live root, or nullptr before one is made.
    static orvessa* root() { return root_; }
    /// Raises a plain root event; every listener registered on the root when the raise began
    /// hears it, in registration order, during this call.
    static void pushBackEvent(const std::string& name);
    /// Raises a prepared event object that carries a value (the balance events).
    static void pushEvent(display::Event& event);
    /// Moves the whole root vertically, in screen pixels; no value puts it back at 0.
    static void changeY(std::optional<double> y = std::nullopt);

    /// Puts every piece of global state of the application back as a new run finds it: the
    /// run state, the page host's and the shells' fields, the booking selection (tests run many
    /// apps in one process).
    static void resetAll();

private:
    void onAdded();
    void buildLayers();

    static inline orvessa* root_ = nullptr;
    bool started_ = false;
    display::Subscription press_;
    display::Subscription move_;
    display::Subscription release_;
};

/// True when the pointer moved more than MOUSE_NUM times since the last press: the tap that
/// follows is the end of a drag and is ignored by filtering handlers.
bool isDrag();

} // namespace app
