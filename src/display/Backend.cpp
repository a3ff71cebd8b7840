/*
 * Holds the process-wide text measurer and picture drawer, so the display layer can use a renderer
 * without depending on it. drawIntoPicture checks the size first, then passes the work to the
 * installed drawer.
 */
#include "display/Backend.h"

#include <atomic>
#include <stdexcept>

namespace display {

namespace {
// Atomic, so one thread may read a pointer while another replaces it; the object behind it must
// outlive its use.
std::atomic<TextMeasurer*> measurer{nullptr};
std::atomic<PictureDrawer*> drawer{nullptr};
} // namespace

void setTextMeasurer(TextMeasurer* m) { measurer = m; }
TextMeasurer* textMeasurer() { return measurer; }
void setPictureDrawer(PictureDrawer* d) { drawer = d; }
PictureDrawer* pictureDrawer() { return drawer; }

PicturePtr drawIntoPicture(const DisplayObject& obj, int width, int height, const Matrix& matrix,
                           std::uint32_t background) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("drawIntoPicture: empty size");
    auto* d = pictureDrawer();
    if (!d) throw std::logic_error("drawIntoPicture: no renderer installed");
    return d->draw(obj, width, height, matrix, background);
}

} // namespace display
