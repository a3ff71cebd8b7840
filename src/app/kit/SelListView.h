#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/ScrollArea.h"
#include "display/EventDispatcher.h"
#include "display/Sprite.h"

namespace app {

class MySprite;

/// The picker: a list of labelled rows over the pages. A page opens it through `choose`, which
/// owns the one subscription to its taps: a tapped row answers `onPick` and closes it, `selBack`
/// closes it, and it closes by itself when the page that opened it leaves or the back key is
/// pressed while it is open. Opening it again ends the earlier session, so two pages never
/// both act on one tap.
///
///     SelListView::choose(*this, Globe::CITY_ARR, Globe::CITY_ID_ARR, 1,
///                         [this](const SelListView::Pick& p) { setCity(p.id, p.label); });
class SelListView : public display::Sprite {
public:
    /// The row a person tapped.
    struct Pick {
        std::string id;
        std::string label;
        int index = 0;
        int tag = 0;
    };
    using PickHandler = std::function<void(const Pick&)>;

    SelListView();

    display::SpritePtr myPage;

    /// Opens the application's picker for `page` (does nothing before the root built it).
    static void choose(MySprite& page, const std::vector<std::string>& labels, const std::vector<std::string>& ids,
                       int tag, PickHandler onPick);
    /// Opens this picker for `page`; see `choose`.
    void open(MySprite& page, const std::vector<std::string>& labels, const std::vector<std::string>& ids, int tag,
              PickHandler onPick);
    /// Closes and empties the picker and ends its session; nothing when it is closed.
    void close();
    bool isOpen() const { return visible; }

    /// Adds one row per label (label, id as text, tag, index from 0) below any rows present.
    void showList(const std::vector<std::string>& labels, const std::vector<std::string>& ids, int tag);
    /// Showing makes it visible; hiding is `close`.
    void changeVisible(bool show = false);

    /// The row a tap landed on, or nullptr.
    display::SpritePtr rowOf(const display::DisplayObject* target) const;
    bool isBack(const display::DisplayObject* target) const { return isWithin(target, selBack_); }
    ScrollArea& scroll() { return *scroll_; }

private:
    void onTap(display::Event& e);

    display::SpritePtr info_;
    display::DisplayObjectPtr selBack_;
    std::unique_ptr<ScrollArea> scroll_;
    // The open session: who asked, what it hears, and its subscriptions.
    std::weak_ptr<MySprite> page_;
    PickHandler onPick_;
    display::Subscription tap_;
    display::Subscription pageLeft_;
};

} // namespace app
