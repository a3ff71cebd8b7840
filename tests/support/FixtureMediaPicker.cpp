/*
 * Answers both picker calls by one route: the call is counted, then the fixture image, or nothing
 * when that source is unsupported, goes to the callback through the dispatcher.
 */
#include "FixtureMediaPicker.h"

namespace support {

FixtureMediaPicker::FixtureMediaPicker(platform::Dispatcher& dispatcher, std::optional<platform::Bytes> image,
                                       bool camera, bool library)
    : dispatcher_(dispatcher), image_(std::move(image)), camera_(camera), library_(library) {}

void FixtureMediaPicker::captureStill(Callback done) {
    ++captures;
    answer(camera_, std::move(done));
}

void FixtureMediaPicker::browseLibrary(Callback done) {
    ++browses;
    answer(library_, std::move(done));
}

void FixtureMediaPicker::answer(bool supported, Callback done) {
    dispatcher_.workBegan();
    // The image is copied into the job, which therefore does not read the picker when it runs.
    dispatcher_.postFromWorker([done = std::move(done), image = supported ? image_ : std::nullopt] { done(image); });
    dispatcher_.workEnded();
}

} // namespace support
