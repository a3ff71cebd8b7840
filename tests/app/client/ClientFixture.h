#pragma once

#include <nlohmann/json.hpp>

#include "AppFixture.h"
#include "app/client/ClientMain.h"
#include "app/client/Cmain.h"
#include "app/client/main/ClientMainView.h"
#include "platform/JpegEncoder.h"

namespace apptest {

/// An app whose first page hands straight over to the customer shell, with the location
/// services scripted to silence unless a test answers them.
class ClientFixture : public AppFixture {
protected:
    using Json = nlohmann::json;

    ClientFixture();
    ~ClientFixture() override;

    static Json cities(std::initializer_list<std::pair<const char*, const char*>> idAndName);
    void scriptDefaults() override;
    void answerCities(const Json& answer);
    void answerBanner(const Json& pictures);
    static platform::Bytes jpegOf(int w, int h, std::uint32_t colour = 0xFF5599CC) {
        return *platform::encodeJpeg(*display::Picture::make(w, h, colour), 80);
    }

    /// Starts the app and lets the shell slide in and its first requests be answered.
    void openShell();
    std::shared_ptr<app::Cmain> shell() const;
    std::shared_ptr<app::ClientMainView> home() const;

private:
    std::string conv_, coder_;
};

} // namespace apptest
