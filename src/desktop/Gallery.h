#pragma once

#include "desktop/App.h"

namespace desktop {

/// The symbol gallery: the `Gallery` artwork with a list of `GalleryRow`s that scrolls under
/// its mask, hearts that toggle on tap, and an input field restricted to digits. It shows
/// every kind of artwork child and is what `./run` opens until the app takes over.
class GalleryApp final : public App {
public:
    display::DisplayObjectPtr makeRoot(RunnerContext& ctx) override;
    static constexpr int rowCount = 12;
};

} // namespace desktop
