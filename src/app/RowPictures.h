#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/Sprite.h"

namespace app {

class PicLoader;

/// Loads one picture per row, one at a time in row order, each counted by the loading cover,
/// and puts it into the row's holder (`headMc`, `picMc`, ...) scaled to the list's picture
/// width (0 = unscaled). Empty paths and failures are skipped. A list that is rebuilt calls
/// `stop` (or starts again), so a late picture never lands in another record's row.
class RowPictures : public std::enable_shared_from_this<RowPictures> {
public:
    /// `rows[i]` gets the picture of `paths[i]`; `holder` is the child path inside each row.
    void start(std::vector<display::SpritePtr> rows, std::vector<std::string> paths, std::string holder, double width);
    void stop();
    bool running() const { return running_; }

private:
    void next();

    std::vector<std::weak_ptr<display::Sprite>> rows_;
    std::vector<std::string> paths_;
    std::string holder_;
    double width_ = 0;
    size_t position_ = 0;
    bool running_ = false;
    unsigned generation_ = 0;
    std::shared_ptr<PicLoader> loader_;
};

} // namespace app
