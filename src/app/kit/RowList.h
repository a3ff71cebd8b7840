#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/kit/EmptyLine.h"
#include "app/kit/MySprite.h"
#include "app/kit/ScrollArea.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

/// A list of artwork rows bound to records, stacked in a ScrollArea (which drags them): a tap
/// on a row that was not a drag chooses its record; no records shows a centred line of text,
/// and a read that failed with no rows on view shows the network notice, a tap on which tries
/// again.
///
///     list_ = std::make_unique<RowList<Json>>(*this, *scroll_,
///         RowList<Json>::Options{"AddressListBar", "address", "暂无地址"},
///         [](display::Sprite& row, const Json& r) { row.child<TextField>("nameTxt")->setText(...); });
///     list_->onChoose([this](const Json& r) { ... });
///     list_->show(records);
template <class Record>
class RowList {
public:
    using Fill = std::function<void(display::Sprite& row, const Record& record)>;
    struct Options {
        /// The row's artwork symbol.
        std::string symbol;
        /// Rows are named `rowName` and their index ("address0", "address1", ...).
        std::string rowName;
        /// Shown in the middle of the window while the list has no rows.
        std::string emptyText;
        /// Where the rows stand when not in the scroll area's own content: a tab of a TabbedList,
        /// whose rows are placed whether or not it is on view.
        display::SpritePtr content = nullptr;
    };
    static constexpr const char* RETRY_TEXT = "网络异常，点击重试";

    RowList(MySprite& page, ScrollArea& scroll, Options options, Fill fill)
        : page_(page), scroll_(scroll), options_(std::move(options)), fill_(std::move(fill)) {
        tap_ = page.listen(display::EventType::tap, [this](display::Event& e) { tapped(e); });
    }
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;

    void onChoose(std::function<void(const Record&)> fn) { choose_ = std::move(fn); }

    /// Replaces the rows with one per record, from the top of the window. With no records the
    /// list says `emptyText` when given (why there are none), else its own empty line.
    void show(std::vector<Record> records, std::optional<std::string> emptyText = std::nullopt) {
        content().removeChildren();
        rows_.clear();
        records_.clear();
        emptyText_ = std::move(emptyText);
        append(std::move(records));
    }
    /// Adds a row per record below the rows there are (a list read in parts), from the top of
    /// the window.
    void append(std::vector<Record> records) {
        records_.reserve(records_.size() + records.size());
        rows_.reserve(records_.size() + records.size());
        for (auto& r : records) {
            auto row = artwork::make(options_.symbol);
            row->name = options_.rowName + std::to_string(rows_.size());
            fill_(*row, r);
            // The artwork's hidden index field, for those who read rows as the artwork has them.
            if (auto index = row->template childOrNull<display::TextField>("sizeTxt"))
                index->setText(std::to_string(rows_.size()));
            ScrollArea::stackRow(content(), row);
            rows_.push_back(std::move(row));
            records_.push_back(std::move(r));
        }
        scroll_.layout(content());
        retry_ = nullptr;
        say(records_.empty() ? emptyText_.value_or(options_.emptyText) : std::string());
    }
    /// Places the rows top to bottom in `order` (indices of records); a tap still chooses the
    /// record of the row tapped.
    void arrange(const std::vector<std::size_t>& order) {
        const double rowHeight = rows_.empty() ? 0 : rows_.front()->height();
        for (std::size_t place = 0; place < order.size() && place < rows_.size(); ++place)
            rows_[order[place]]->y = static_cast<double>(place) * rowHeight;
        scroll_.layout(content());
    }
    /// A read of the list failed: the rows on view stay; with none, the network notice, which
    /// runs `retry` when tapped.
    void showFailure(std::function<void()> retry) {
        if (!rows_.empty()) return;
        retry_ = std::move(retry);
        say(RETRY_TEXT);
    }

    /// Shows or hides the whole list, its rows and its line: one of several lists that share a
    /// window (the tabs of a page), of which one is on view at a time.
    void setOnView(bool onView) {
        content().visible = onView;
        line_.setShown(onView);
    }

    const std::vector<Record>& records() const { return records_; }
    const std::vector<display::SpritePtr>& rows() const { return rows_; }
    /// The line shown instead of rows ("" while rows show).
    std::string notice() const { return line_.text(); }

private:
    display::Sprite& content() const { return options_.content ? *options_.content : *scroll_.info(); }
    void say(const std::string& text) { line_.say(text); }
    void tapped(display::Event& e) {
        if (page_.hasLeft() || isDrag()) return;
        if (retry_ && !line_.text().empty() && isWithin(e.target, line_.field())) {
            auto again = std::move(retry_);
            retry_ = nullptr;
            say(std::string());
            return again();
        }
        if (!choose_) return;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (isWithin(e.target, rows_[i])) {
                // A copy: choosing may reload the list, which replaces the records.
                const Record chosen = records_[i];
                return choose_(chosen);
            }
    }

    MySprite& page_;
    ScrollArea& scroll_;
    Options options_;
    Fill fill_;
    /// Said instead of the empty text while the records shown came with a reason of their own.
    std::optional<std::string> emptyText_;
    std::function<void(const Record&)> choose_;
    std::function<void()> retry_;
    std::vector<Record> records_;
    std::vector<display::SpritePtr> rows_;
    EmptyLine line_{scroll_};
    display::Subscription tap_;
};

} // namespace app
