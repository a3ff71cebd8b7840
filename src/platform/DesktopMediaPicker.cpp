/*
 * Answers photo requests with the bytes of an image file, or with nothing. The path comes from a
 * preset answer, from the output of an external chooser program or from a drop on the window, and
 * is size-checked and read the same way in each case. A browse creates a shared record that the
 * worker's job and a drop may both try to answer; the first one wins and the other is ignored.
 */
#include "platform/DesktopMediaPicker.h"

#include "platform/Files.h"
#include "platform/Process.h"

#include <spdlog/spdlog.h>

#include <filesystem>

namespace platform {

namespace {

std::vector<std::string> findChooser() {
    if (auto zenity = findProgram("zenity"))
        return {*zenity, "--file-selection", "--title=选择照片",
                "--file-filter=图片 | *.jpg *.jpeg *.png *.gif *.JPG *.JPEG *.PNG *.GIF"};
    if (auto kdialog = findProgram("kdialog"))
        return {*kdialog,   "--title",
                "选择照片", "--getopenfilename",
                ".",        "*.jpg *.jpeg *.png *.gif *.JPG *.JPEG *.PNG *.GIF|图片"};
    return {};
}

} // namespace

DesktopMediaPicker::DesktopMediaPicker(Dispatcher& dispatcher) : chooser_(findChooser()), worker_(dispatcher) {}

namespace {

// The size is checked before reading, so an oversized file is never loaded; one of exactly
// kPictureBodyCap bytes passes. A missing path gives nothing.
std::optional<Bytes> readChosen(const std::string& chosen) {
    std::error_code ec;
    auto size = std::filesystem::file_size(chosen, ec);
    if (ec || size > kPictureBodyCap) {
        spdlog::info("chosen photo not read: {}", ec ? ec.message() : "too large");
        return std::nullopt;
    }
    return readWholeFile(chosen);
}

} // namespace

void DesktopMediaPicker::captureStill(Callback done) {
    worker_.run<std::optional<Bytes>>(
        [answer = answer_]() -> std::optional<Bytes> {
            if (answer.empty()) return std::nullopt;
            return readChosen(answer);
        },
        std::move(done));
}

void DesktopMediaPicker::browseLibrary(Callback done) {
    auto waiting = std::make_shared<Waiting>(Waiting{std::move(done)});
    waiting_ = waiting;
    auto answered = [this, waiting](std::optional<Bytes> file) { deliver(waiting, std::move(file)); };
    if (answer_.empty() && chooser_.empty()) {
        // Only a file dropped on the window answers.
        if (!drops_) deliver(waiting, std::nullopt);
        return;
    }
    // The job gets copies of the command line and the preset answer, so it does not touch members
    // from the worker.
    worker_.run<std::optional<Bytes>>(
        [chooser = chooser_, answer = answer_]() -> std::optional<Bytes> {
            if (!answer.empty()) return readChosen(answer);
            auto chosen = runAndCapture(chooser); // blocks this worker while the dialog is up
            if (!chosen) return std::nullopt;
            while (!chosen->empty() && (chosen->back() == '\n' || chosen->back() == '\r')) chosen->pop_back();
            return readChosen(*chosen);
        },
        std::move(answered));
}

void DesktopMediaPicker::dropped(const std::string& file) {
    if (!waiting_ || waiting_->answered) {
        spdlog::info("a file was dropped while no photo was asked for");
        return;
    }
    // Read here: the worker may be held by an open chooser. A photo file is read in moments.
    auto waiting = waiting_;
    deliver(waiting, readChosen(file));
}

void DesktopMediaPicker::deliver(std::shared_ptr<Waiting> waiting, std::optional<Bytes> file) {
    if (waiting->answered) return;
    waiting->answered = true;
    // Cleared only if still current, as a later browse may have replaced it, and before the
    // callback, which may itself start a new browse.
    if (waiting_ == waiting) waiting_.reset();
    waiting->done(std::move(file));
}

} // namespace platform
