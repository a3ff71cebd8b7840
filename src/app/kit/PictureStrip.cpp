/*
 * Loads a list of pictures as a chain in which each answer starts the next request, and holds the
 * helpers that size, crop and round a picture. `start` builds a fresh state and `next` issues one
 * request; success places the picture and returns to `next`, while an error goes through `failed`,
 * which retries, skips or ends. The request handlers hold the state weakly, so an answer that
 * arrives after the strip dropped its state finds nothing to act on. `running` covers the other
 * case, a stop made while a handler still holds the state.
 */
#include "app/kit/PictureStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "display/Shape.h"

namespace app {

// The state is complete before `next` runs, because a list with no usable path reaches `end` at
// once and calls `done(true)` before `start` returns.
void PictureStrip::start(std::vector<std::string> paths, Place place, Done done, Options options) {
    stop();
    state_ = std::make_shared<State>();
    state_->paths = std::move(paths);
    state_->place = std::move(place);
    state_->done = std::move(done);
    state_->options = options;
    state_->running = true;
    next(state_);
}

// Clearing `running` first lets a handler that called this see the stop when control comes back to
// it. `done` is not called, and `placed()` reads 0 afterwards.
void PictureStrip::stop() {
    if (!state_) return;
    state_->running = false;
    state_->current.cancel();
    state_.reset();
}

void PictureStrip::next(const std::shared_ptr<State>& state) {
    while (state->position < state->paths.size() && state->paths[state->position].empty()) ++state->position;
    // True means the end of the list was reached; pictures may have been skipped on the way.
    if (state->position >= state->paths.size()) return end(state, true);
    // Weak: a stopped or restarted strip drops the picture on its way.
    std::weak_ptr<State> weak = state;
    const auto index = state->position;
    state->current = owner_.picLoad(
        state->paths[index],
        [this, weak, index](const display::BitmapPtr& picture) {
            auto s = weak.lock();
            if (!s || !s->running) return;
            s->failures = 0;
            // An empty picture counts as loaded: it is neither placed nor tried again, and the
            // strip moves on.
            if (picture && picture->width() > 0) {
                ++s->placed;
                if (s->place) s->place(index, picture);
            }
            if (!s->running) return; // placing it stopped the strip
            s->position = index + 1;
            next(s);
        },
        [this, weak] {
            if (auto s = weak.lock(); s && s->running) failed(s);
        },
        false, state->options.loading);
}

void PictureStrip::failed(const std::shared_ptr<State>& state) {
    // With `tries` 3, failures 1 and 2 load the same position again and the third gives up. With 1
    // or less the first failure gives up.
    if (++state->failures < state->options.tries) return next(state);
    spdlog::debug("picture {} failed {} times; given up", state->paths[state->position], state->failures);
    if (state->options.endOnGiveUp) return end(state, false);
    state->failures = 0;
    ++state->position;
    next(state);
}

// `running` falls before the call so that `done` may start the strip again. The local copy keeps
// the function alive if that restart frees the state.
void PictureStrip::end(const std::shared_ptr<State>& state, bool complete) {
    state->running = false;
    if (auto done = state->done) done(complete);
}

void PictureStrip::fitWidth(display::Bitmap& picture, double width) {
    if (picture.width() <= 0 || width <= 0) return;
    // Dividing by the current scale gives the unscaled width, so an earlier scale does not add up:
    // 200 across at scale 0.5 is 400 unscaled, and a `width` of 100 gives 0.25.
    const double s = width / (picture.width() / picture.scaleX);
    picture.scaleX = picture.scaleY = s;
}

display::BitmapPtr PictureStrip::round(const display::Bitmap& picture) {
    const auto& source = picture.picture();
    auto out = std::make_shared<display::Bitmap>();
    out->scaleX = picture.scaleX;
    out->scaleY = picture.scaleY;
    if (!source || source->width <= 0 || source->height <= 0) return out;
    // Pixels are cut in a copy, so the source picture stays as it was.
    auto cut = std::make_shared<display::Picture>(*source);
    const double cx = source->width / 2.0, cy = source->height / 2.0;
    const double r = std::min(cx, cy);
    for (int y = 0; y < source->height; ++y)
        for (int x = 0; x < source->width; ++x) {
            // Coverage of the pixel by the circle, over a one-pixel ramp at the edge.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The half centres the ramp on the edge: with r = 30, a distance of 29.5 gives 1, 30
            // gives 0.5 and 30.5 gives 0.
            const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
            if (cover >= 1.0) continue;
            auto& px = cut->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(source->width) +
                                   static_cast<std::size_t>(x)];
            // Premultiplied: every channel scales with the alpha.
            std::uint32_t scaled = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const auto c = static_cast<std::uint32_t>(((px >> shift) & 0xFFu) * cover + 0.5);
                scaled |= std::min<std::uint32_t>(c, 0xFFu) << shift;
            }
            px = scaled;
        }
    out->setPicture(std::move(cut));
    out->smoothing = picture.smoothing;
    return out;
}

namespace {

/// A holder with `picture` centred in `width` x `height`, scaled to fill both (`fill`) or to fit
/// inside both.
display::SpritePtr centred(const display::BitmapPtr& picture, double width, double height, bool fill) {
    auto holder = std::make_shared<display::Sprite>();
    const double w = picture->width() / picture->scaleX;
    const double h = picture->height() / picture->scaleY;
    if (w > 0 && h > 0) {
        // For 200 x 100 in a 100 x 100 holder the ratios are 0.5 and 1. Filling takes 1 and puts x
        // at -50; fitting takes 0.5 and puts y at 25.
        const double s = fill ? std::max(width / w, height / h) : std::min(width / w, height / h);
        picture->scaleX = picture->scaleY = s;
        picture->x = (width - w * s) / 2;
        picture->y = (height - h * s) / 2;
    }
    holder->addChild(picture);
    return holder;
}

} // namespace

display::SpritePtr PictureStrip::cover(const display::BitmapPtr& picture, double width, double height) {
    auto holder = centred(picture, width, height, true);
    auto clip = std::make_shared<display::Shape>();
    clip->name = "coverMask";
    clip->items.push_back(display::ShapeItem::rect({0, 0, width, height}, 0xFF000000));
    holder->addChild(clip);
    // The clip is also a child of the holder, so the crop moves and scales with it.
    holder->setMask(clip);
    return holder;
}

display::SpritePtr PictureStrip::contain(const display::BitmapPtr& picture, double width, double height) {
    return centred(picture, width, height, false);
}

PictureStrip::Place PictureStrip::intoRows(std::vector<display::SpritePtr> rows, std::string holder, double width) {
    // Weak, so a strip that is still loading does not keep removed rows alive.
    std::vector<std::weak_ptr<display::Sprite>> weakRows(rows.begin(), rows.end());
    return [weakRows, holder, width](std::size_t index, const display::BitmapPtr& picture) {
        if (index >= weakRows.size()) return;
        auto row = weakRows[index].lock();
        auto into = row ? row->childOrNull<display::Sprite>(holder) : nullptr;
        if (!into) return;
        if (width > 0) fitWidth(*picture, width);
        into->removeChildren();
        into->addChild(picture);
    };
}

} // namespace app
