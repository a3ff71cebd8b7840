#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/kit/MySprite.h"
#include "app/kit/RowList.h"
#include "app/service/ServiceFormat.h"

namespace app {

/// The technician's clients, in two tabs: the latest service first, or the most services
/// first. A row calls or texts the client through the phone's own dialer and composer.
class ServiceClientView : public MySprite {
public:
    static constexpr const char* NO_CLIENTS_TEXT = "暂无客户";
    using Client = ServiceFormat::Client;

    ServiceClientView();
    ~ServiceClientView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    int curPage() const { return tab_; }

private:
    void load();
    void loaded(const Json& answer);
    void selectTab(int tab);
    void rowTapped(const display::DisplayObject* target);
    /// Hands "tel:" or "sms:" and the number to the system, if it is one.
    static void handOver(const char* scheme, const std::string& number);

    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<Client>> list_;
    display::DisplayObjectPtr tabMask_;
    display::DisplayObjectPtr tabControls_[2];
    /// Row indices in each tab's order.
    std::vector<std::size_t> orders_[2];
    int tab_ = 1;
};

} // namespace app
