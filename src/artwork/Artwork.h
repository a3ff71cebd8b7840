#pragma once

#include "display/Picture.h"
#include "display/Shape.h"
#include "display/Sprite.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace artwork {

/// Bad artwork: the message names the file, the child path and what is wrong, e.g.
/// "assets/artwork/LoginPage.json: titleBar/backBtn: bad colour '#12'".
class ArtworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// "#RGB", "#RRGGBB" or "#RRGGBBAA" (alpha last, as in CSS) -> straight 0xAARRGGBB.
std::optional<display::Color> parseColor(std::string_view text);

/// Loads artwork symbols from `<assetDir>/artwork/<Name>.json` and builds display trees from
/// them. Each file is read and checked once (every child, every `use`, every picture), then
/// every make() builds a fresh tree.
///
/// File form (format 1):
///
///     {"format": 1, "symbol": "TitleBar", "children": [
///       {"kind": "shape", "name": "bg", "shape": "rect", "w": 640, "h": 88, "fill": "#0ABB64"},
///       {"kind": "text", "name": "titleTxt", "type": "dynamic", "x": 120, "y": 20, "w": 400,
///        "h": 48, "size": 34, "bold": true, "color": "#FFFFFF", "align": "center", "text": "标题"},
///       {"kind": "sprite", "name": "backBtn", "children": [ ... ]},
///       {"kind": "clip", "name": "heartMc", "states": [[ ... ], [ ... ]]},
///       {"kind": "picture", "name": "logo", "file": "com/pics/logo.png", "w": 120},
///       {"kind": "use", "name": "row", "symbol": "OrderListBar", "y": 100, "set": {"nameTxt": "张三"}}
///     ]}
///
/// A symbol with "states" instead of "children" builds a display::Clip. Every child may carry
/// name, x, y, alpha, visible, scaleX, scaleY, mouseEnabled, comment; containers also
/// mouseChildren and "mask" (the name of a sibling that masks it). See README.md for the full
/// list of keys per kind.
class Library {
public:
    explicit Library(std::filesystem::path assetDir);

    const std::filesystem::path& assetDir() const { return assetDir_; }
    /// Builds a new instance of a symbol; throws ArtworkError for a missing or bad symbol.
    display::SpritePtr make(const std::string& symbol);
    /// Reads and checks a symbol without keeping an instance.
    void check(const std::string& symbol);
    /// Names of every symbol file in the artwork folder, sorted.
    std::vector<std::string> symbols() const;
    /// A packaged picture (path relative to the asset folder), decoded once and shared.
    display::PicturePtr picture(const std::string& relativePath);

private:
    struct Loaded;
    const Loaded& load(const std::string& symbol, std::vector<std::string>& chain);
    display::SpritePtr build(const std::string& symbol, std::vector<std::string>& chain);

    std::filesystem::path assetDir_;
    std::map<std::string, std::shared_ptr<Loaded>> loaded_;
    std::map<std::string, display::PicturePtr> pictures_;
    friend struct Builder;
};

/// The asset folder: `setAssetDir` if called, else $ORVESSA_ASSETS, else the build's
/// ORVESSA_ASSET_DIR, else "assets" beside the executable.
std::filesystem::path assetDir();
void setAssetDir(std::filesystem::path dir);
/// The process-wide library over assetDir() (made on first use, remade by setAssetDir).
Library& library();
/// artwork::make("LoginPage"): a new instance from the process-wide library.
display::SpritePtr make(const std::string& symbol);

} // namespace artwork
