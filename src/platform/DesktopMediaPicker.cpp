/*
 * Picks a photo on a worker thread, so the UI loop keeps running while a file dialog is open. A
 * file set through answerWith takes precedence over the dialog, and both routes end in readChosen,
 * which gives nothing when the file is missing or too large.
 */
#include "platform/DesktopMediaPicker.h"

#include "platform/Files.h"
#include "platform/Process.h"

#include <spdlog/spdlog.h>

#include <filesystem>

namespace platform {

namespace {

// Looked up once, at construction. The patterns list both letter cases because they may be matched
// case-sensitively.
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

std::optional<Bytes> readChosen(const std::string& chosen) {
    std::error_code ec;
    auto size = std::filesystem::file_size(chosen, ec);
    // The size is checked before reading, so an oversized file is not loaded; one of exactly
    // kPictureBodyCap bytes passes.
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
    worker_.run<std::optional<Bytes>>(
        [chooser = chooser_, answer = answer_]() -> std::optional<Bytes> {
            if (!answer.empty()) return readChosen(answer);
            if (chooser.empty()) return std::nullopt;
            auto chosen = runAndCapture(chooser); // blocks this worker while the dialog is up
            if (!chosen) return std::nullopt;
            while (!chosen->empty() && (chosen->back() == '\n' || chosen->back() == '\r')) chosen->pop_back();
            // With a line break left on, the path would name a file that does not exist.
            return readChosen(*chosen);
        },
        std::move(done));
}

} // namespace platform
