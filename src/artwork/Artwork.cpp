/*
 * Turns JSON symbol files into trees of display objects and refuses keys and values it doesn't
 * know. Library::make starts an empty chain and calls build, which takes the parsed document from
 * load and lets a Builder walk it. A "use" child goes back into build with the same chain, so
 * nesting and the cycle test reach across files. Parsed documents and decoded pictures stay in the
 * Library, while each tree is built anew. Errors rise as ArtworkError and gain the path of the
 * using child at each level. The free functions at the end choose the asset folder and keep one
 * shared Library.
 */
#include "artwork/Artwork.h"

#include "artwork/PictureFile.h"
#include "display/Bitmap.h"
#include "display/Clip.h"
#include "display/TextField.h"

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>

namespace artwork {

using nlohmann::json;
namespace fs = std::filesystem;

// Anything but 3, 6 or 8 hex digits after the # gives nullopt, which Builder::color turns into an
// error that names the child.
std::optional<display::Color> parseColor(std::string_view t) {
    if (t.size() < 2 || t[0] != '#') return std::nullopt;
    t.remove_prefix(1);
    // stoul alone would accept a sign or a 0x prefix, so every character is tested first. The
    // lengths handled below keep the value within 32 bits.
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    auto hex = [](std::string_view s) { return static_cast<uint32_t>(std::stoul(std::string(s), nullptr, 16)); };
    if (t.size() == 3) {
        // Multiplying by 17 doubles a hex digit: A is 10, and 10 * 17 = 170 = 0xAA. So "#0AF"
        // becomes 0xFF00AAFF.
        uint32_t r = hex(t.substr(0, 1)) * 17, g = hex(t.substr(1, 1)) * 17, b = hex(t.substr(2, 1)) * 17;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    if (t.size() == 6) return 0xFF000000u | hex(t);
    if (t.size() == 8) {
        uint32_t rgba = hex(t);
        // Alpha moves from the lowest byte to the highest: "#11223344" gives 0x44000000 |
        // 0x00112233 = 0x44112233.
        return (rgba << 24) | (rgba >> 8);
    }
    return std::nullopt;
}

// One symbol file after parsing. load() hands it out as const, so one parse serves any number of
// trees, and file is kept for the error messages of later builds.
struct Library::Loaded {
    fs::path file;
    json doc;
    bool checked = false;
};

namespace {

// Keys that child() accepts on every kind. "mask" is read in children(), because it needs the
// siblings, and "comment" is accepted but not read. A new key must be listed here or in kindKeys,
// or child() refuses it.
const std::set<std::string> commonKeys = {"kind",   "name",         "x",       "y",   "alpha", "visible", "scaleX",
                                          "scaleY", "mouseEnabled", "comment", "mask"};
// This is also the list of valid kinds. The last branch in child() takes whatever is left to be a
// "use", so a kind added here needs its own branch there.
const std::map<std::string, std::set<std::string>> kindKeys = {
    {"shape", {"shape", "items", "w", "h", "radius", "r", "points", "fill", "stroke", "strokeWidth"}},
    {"text",
     {"type", "w", "h", "text", "size", "color", "bold", "align", "valign", "font", "leading", "multiline", "wordWrap",
      "restrict", "maxChars", "password"}},
    {"picture", {"file", "w", "h", "smoothing"}},
    {"sprite", {"children", "mouseChildren"}},
    {"clip", {"states", "state", "mouseChildren"}},
    {"use", {"symbol", "set", "state", "mouseChildren"}},
};
// "cx" and "cy" exist only for entries of "items". A shape written directly on a child has no use
// for them, as item() puts its circle at the child's origin.
const std::set<std::string> itemKeys = {"shape", "x", "y",      "w",    "h",      "radius",      "cx",
                                        "cy",    "r", "points", "fill", "stroke", "strokeWidth", "comment"};

} // namespace

/// Builds one symbol's tree, naming file and child path in every error.
struct Builder {
    // Builder calls the private Library::build through the friend declaration, which names
    // artwork::Builder. Moved into the anonymous namespace, it would be another type and lose that
    // access.
    Library& lib;
    const fs::path& file;
    // Shared by reference with the builds of nested symbols, whereas path belongs to this Builder
    // and holds labels from its own file only.
    std::vector<std::string>& chain;
    std::vector<std::string> path;

    // Joins path with slashes: "state 2" and "row" give "state 2/row: " before the message. As it
    // never returns, the code after a failed test can rely on the tested condition.
    [[noreturn]] void fail(const std::string& what) const {
        std::string where;
        for (auto& p : path) where += (where.empty() ? "" : "/") + p;
        throw ArtworkError(file.string() + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // The default stands in for a missing key only; a key that is present with null or another
    // type is an error. The contains test must come first, since [] on a const json needs the key
    // to exist.
    double num(const json& j, const char* key, double def) const {
        if (!j.contains(key)) return def;
        if (!j[key].is_number()) fail(std::string("'") + key + "' must be a number");
        return j[key].get<double>();
    }
    bool flag(const json& j, const char* key, bool def) const {
        if (!j.contains(key)) return def;
        if (!j[key].is_boolean()) fail(std::string("'") + key + "' must be true or false");
        return j[key].get<bool>();
    }
    std::string str(const json& j, const char* key, const std::string& def) const {
        if (!j.contains(key)) return def;
        if (!j[key].is_string()) fail(std::string("'") + key + "' must be a text");
        return j[key].get<std::string>();
    }
    // nullopt means the key is missing, which item() and text() allow; a colour that is present
    // but unreadable fails here instead of passing as missing.
    std::optional<display::Color> color(const json& j, const char* key) const {
        if (!j.contains(key)) return std::nullopt;
        auto c = j[key].is_string() ? parseColor(j[key].get<std::string>()) : std::nullopt;
        if (!c)
            fail(std::string("bad colour '") + (j[key].is_string() ? j[key].get<std::string>() : j[key].dump()) +
                 "' for '" + key + "' (use #RRGGBB or #RRGGBBAA)");
        return c;
    }
    std::vector<display::Point> points(const json& j) const {
        if (!j.contains("points") || !j["points"].is_array() || j["points"].size() % 2 || j["points"].size() < 4)
            fail("'points' must be a flat list of at least two x, y pairs");
        std::vector<display::Point> out;
        // The size is even and at least 4 by now, so i + 1 stays in range: [0, 0, 100, 50] gives
        // the points (0, 0) and (100, 50).
        for (size_t i = 0; i < j["points"].size(); i += 2) {
            if (!j["points"][i].is_number() || !j["points"][i + 1].is_number()) fail("'points' must hold numbers");
            out.push_back({j["points"][i].get<double>(), j["points"][i + 1].get<double>()});
        }
        return out;
    }

    // inlineForm means the shape keys stand on the child itself. child() has then checked the keys
    // already, and "x" and "y" place the display object, so adding them to the box too would move
    // the shape twice.
    display::ShapeItem item(const json& j, bool inlineForm) const {
        if (!inlineForm)
            for (auto& [k, v] : j.items())
                if (!itemKeys.count(k)) fail("unknown shape item key '" + k + "'");
        using K = display::ShapeItem::Kind;
        display::ShapeItem it;
        std::string shape = str(j, "shape", "");
        double ox = inlineForm ? 0 : num(j, "x", 0), oy = inlineForm ? 0 : num(j, "y", 0);
        if (shape == "rect") {
            it.kind = K::Rect;
            it.box = {ox, oy, num(j, "w", 0), num(j, "h", 0)};
            it.radius = num(j, "radius", 0);
            if (it.box.width <= 0 || it.box.height <= 0) fail("a rect needs positive 'w' and 'h'");
        } else if (shape == "circle") {
            double r = num(j, "r", 0);
            if (r <= 0) fail("a circle needs a positive 'r'");
            // An inline circle is centred on (r, r) so that its box starts at the origin: r = 20
            // gives {0, 0, 40, 40}. Inside "items", cx = 50, cy = 30 and r = 20 give {30, 10, 40,
            // 40}.
            double cx = inlineForm ? r : num(j, "cx", 0), cy = inlineForm ? r : num(j, "cy", 0);
            it.kind = K::Ellipse;
            it.box = {cx - r, cy - r, 2 * r, 2 * r};
        } else if (shape == "ellipse") {
            it.kind = K::Ellipse;
            it.box = {ox, oy, num(j, "w", 0), num(j, "h", 0)};
            if (it.box.width <= 0 || it.box.height <= 0) fail("an ellipse needs positive 'w' and 'h'");
        } else if (shape == "line" || shape == "poly") {
            it.kind = shape == "line" ? K::Line : K::Polygon;
            it.points = points(j);
        } else {
            fail("unknown shape '" + shape + "' (rect, circle, ellipse, line, poly)");
        }
        it.fill = color(j, "fill");
        it.stroke = color(j, "stroke");
        it.strokeWidth = num(j, "strokeWidth", 1);
        // A fill alone passes the general test below, so a line needs this stricter one.
        if (it.kind == K::Line && !it.stroke) fail("a line needs a 'stroke' colour");
        if (!it.fill && !it.stroke) fail("a shape needs a 'fill' or a 'stroke'");
        return it;
    }

    std::shared_ptr<display::Shape> shape(const json& j) const {
        auto s = std::make_shared<display::Shape>();
        if (j.contains("items")) {
            if (!j["items"].is_array() || j["items"].empty()) fail("'items' must be a non-empty list");
            // With "items" given, these keys would not be read, so leaving one beside the list is
            // reported instead of being silently dropped.
            for (auto& k : {"shape", "w", "h", "radius", "r", "points", "fill", "stroke", "strokeWidth"})
                if (j.contains(k)) fail(std::string("'") + k + "' belongs inside 'items' when 'items' is given");
            for (auto& i : j["items"]) {
                if (!i.is_object()) fail("each item must be an object");
                s->items.push_back(item(i, false));
            }
        } else {
            s->items.push_back(item(j, true));
        }
        return s;
    }

    std::shared_ptr<display::TextField> text(const json& j) const {
        std::string type = str(j, "type", "dynamic");
        // fail() returns nothing, so the last branch joins it to a Label with the comma operator.
        // That value only gives the expression its type and is never used.
        display::TextKind kind = type == "label"     ? display::TextKind::Label
                                 : type == "dynamic" ? display::TextKind::Dynamic
                                 : type == "input"   ? display::TextKind::Input
                                                   : (fail("unknown text type '" + type + "' (label, dynamic, input)"),
                                                      display::TextKind::Label);
        double w = num(j, "w", 0), h = num(j, "h", 0);
        if (w <= 0 || h <= 0) fail("a text needs positive 'w' and 'h'");
        auto t = std::make_shared<display::TextField>(kind, w, h);
        display::TextFormat f;
        // Passing the field's present value as the default keeps TextFormat's own font, and below
        // its size, when the key is missing.
        f.font = str(j, "font", f.font);
        f.size = num(j, "size", f.size);
        if (f.size <= 0) fail("'size' must be positive");
        if (auto c = color(j, "color")) f.color = *c;
        f.bold = flag(j, "bold", false);
        std::string align = str(j, "align", "left");
        if (align == "left")
            f.align = display::TextAlign::Left;
        else if (align == "center")
            f.align = display::TextAlign::Center;
        else if (align == "right")
            f.align = display::TextAlign::Right;
        else
            fail("unknown align '" + align + "' (left, center, right)");
        std::string valign = str(j, "valign", "top");
        if (valign == "top")
            f.valign = display::TextVAlign::Top;
        else if (valign == "middle")
            f.valign = display::TextVAlign::Middle;
        else if (valign == "bottom")
            f.valign = display::TextVAlign::Bottom;
        else
            fail("unknown valign '" + valign + "' (top, middle, bottom)");
        f.leading = num(j, "leading", 0);
        t->setFormat(f);
        t->setMultiline(flag(j, "multiline", false));
        t->setWordWrap(flag(j, "wordWrap", false));
        t->setRestrict(str(j, "restrict", ""));
        double maxChars = num(j, "maxChars", 0);
        if (maxChars < 0) fail("'maxChars' must not be negative");
        // Converting a double beyond the int range is undefined, so both bounds are tested before
        // the cast. A fraction is cut off: 10.9 becomes 10.
        if (maxChars > std::numeric_limits<int>::max()) fail("'maxChars' is too large");
        t->maxChars = static_cast<int>(maxChars);
        t->setDisplayAsPassword(flag(j, "password", false));
        t->setText(str(j, "text", ""));
        return t;
    }

    std::shared_ptr<display::Bitmap> picture(const json& j) const {
        std::string f = str(j, "file", "");
        if (f.empty()) fail("a picture needs a 'file'");
        // Joining an absolute path to the asset folder would replace the folder, and ".." could
        // climb out of it. The test looks for two dots anywhere, so "a..b.png" is refused as well.
        if (fs::path(f).is_absolute() || f.find("..") != std::string::npos)
            fail("picture file '" + f + "' must be a path inside the asset folder");
        display::PicturePtr pic;
        try {
            // Library::picture knows only the picture file, so its error is raised again through
            // fail() to add the symbol file and child path.
            pic = lib.picture(f);
        } catch (const ArtworkError& e) { fail(e.what()); }
        auto b = std::make_shared<display::Bitmap>(pic);
        b->smoothing = flag(j, "smoothing", true);
        return b;
    }

    // into must be empty on entry: the second loop finds the object for list[i] with childAt(i),
    // which holds only while both count from zero together.
    void children(display::Sprite& into, const json& list) {
        if (!list.is_array()) fail("'children' must be a list");
        for (size_t i = 0; i < list.size(); ++i) into.addChild(child(list[i], i));
        // Masks name siblings, so they are bound once all siblings exist.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].contains("mask")) continue;
            auto name = list[i]["mask"].is_string() ? list[i]["mask"].get<std::string>() : std::string();
            auto masked = into.childAt(static_cast<int>(i));
            auto maskObj = into.getChildByName(name);
            // The first pass has already taken the child's label off path, so it is pushed again
            // for the message. A child that names itself as its mask is refused too.
            if (!maskObj || maskObj == masked) {
                path.push_back(label(list[i], i));
                fail("mask '" + name + "' is not a sibling");
            }
            masked->setMask(maskObj);
        }
    }

    // Each state is built in a temporary Sprite so that children() can do the work, which also
    // limits a mask to siblings within the same state. Labels count from 1, like the "state" key.
    std::vector<display::Clip::State> states(const json& j) {
        if (!j.is_array() || j.empty()) fail("'states' must be a non-empty list of child lists");
        std::vector<display::Clip::State> out;
        for (size_t s = 0; s < j.size(); ++s) {
            path.push_back("state " + std::to_string(s + 1));
            display::Sprite holder;
            children(holder, j[s]);
            // The children are copied out before removeChildren empties the holder; the shared
            // pointers in st keep them alive after it is gone.
            display::Clip::State st(holder.children().begin(), holder.children().end());
            holder.removeChildren();
            out.push_back(std::move(st));
            path.pop_back();
        }
        return out;
    }

    // Unnamed children are counted from zero, so the second one is "#1". child() calls this before
    // it knows that j is an object, hence the test here.
    static std::string label(const json& j, size_t index) {
        if (j.is_object() && j.contains("name") && j["name"].is_string()) return j["name"].get<std::string>();
        return "#" + std::to_string(index);
    }

    void gotoState(display::Clip& clip, const json& j) const {
        if (!j.contains("state")) return;
        const double wanted = num(j, "state", 1);
        // Only a number an int can hold becomes one (1e300 cannot).
        const bool fits = wanted >= std::numeric_limits<int>::min() && wanted <= std::numeric_limits<int>::max();
        // A number that doesn't fit becomes 0 and is never cast. A fraction is cut off, so 2.7
        // selects state 2; with two states, 3 fails as "out of 1..2".
        const int n = fits ? static_cast<int>(wanted) : 0;
        if (!fits || n < 1 || n > clip.totalStates())
            fail("'state' " + (fits ? std::to_string(n) : json(wanted).dump()) + " is out of 1.." +
                 std::to_string(clip.totalStates()));
        clip.gotoAndStop(n);
    }

    // Builds one child and whatever lies below it. The label goes onto path first so that every
    // error names the child. It comes off only on success, because an error ends this Builder's
    // work.
    display::DisplayObjectPtr child(const json& j, size_t index) {
        path.push_back(label(j, index));
        if (!j.is_object()) fail("a child must be an object");
        std::string kind = str(j, "kind", "");
        auto keys = kindKeys.find(kind);
        if (keys == kindKeys.end()) fail("unknown kind '" + kind + "' (shape, text, picture, sprite, clip, use)");
        // Strict keys make a misspelt one an error at load time rather than a value that quietly
        // keeps its default.
        for (auto& [k, v] : j.items())
            if (!commonKeys.count(k) && !keys->second.count(k)) fail("unknown key '" + k + "' for a " + kind);
        display::DisplayObjectPtr obj;
        if (kind == "shape")
            obj = shape(j);
        else if (kind == "text")
            obj = text(j);
        else if (kind == "picture")
            obj = picture(j);
        else if (kind == "sprite") {
            auto s = std::make_shared<display::Sprite>();
            if (j.contains("children")) children(*s, j["children"]);
            obj = s;
        } else if (kind == "clip") {
            auto c = std::make_shared<display::Clip>();
            if (!j.contains("states")) fail("a clip needs 'states'");
            c->setStates(states(j["states"]));
            gotoState(*c, j);
            obj = c;
        } else { // use
            std::string sym = str(j, "symbol", "");
            if (sym.empty()) fail("a use needs a 'symbol'");
            display::SpritePtr inst;
            try {
                // Passing on the same chain lets build() see every symbol that is still open above
                // this one. The catch puts this file and child path before the inner message, so a
                // deep error shows the whole route.
                inst = lib.build(sym, chain);
            } catch (const ArtworkError& e) { fail(std::string("in symbol '") + sym + "': " + e.what()); }
            if (j.contains("set")) {
                if (!j["set"].is_object()) fail("'set' must map child paths to texts");
                for (auto& [p, v] : j["set"].items()) {
                    // Each key in "set" is a child path inside the new instance. Only this
                    // instance's text changes, since build() made its objects afresh and the
                    // cached document is left alone.
                    auto t = inst->childOrNull<display::TextField>(p);
                    if (!t) fail("'set': symbol '" + sym + "' has no text child '" + p + "'");
                    if (!v.is_string()) fail("'set': the value for '" + p + "' must be a text");
                    t->setText(v.get<std::string>());
                }
            }
            if (auto* c = dynamic_cast<display::Clip*>(inst.get()))
                gotoState(*c, j);
            else if (j.contains("state"))
                fail("'state' given but symbol '" + sym + "' has no states");
            obj = inst;
        }
        // build() has named a used symbol's root after the symbol. The name from the "use"
        // replaces that, or an empty one if none is given, while the symbol field still tells
        // where the instance came from.
        obj->name = str(j, "name", "");
        obj->x = num(j, "x", 0);
        obj->y = num(j, "y", 0);
        obj->alpha = num(j, "alpha", 1);
        obj->scaleX = num(j, "scaleX", 1);
        obj->scaleY = num(j, "scaleY", 1);
        obj->visible = flag(j, "visible", true);
        obj->mouseEnabled = flag(j, "mouseEnabled", true);
        if (auto* s = dynamic_cast<display::Sprite*>(obj.get())) s->mouseChildren = flag(j, "mouseChildren", true);
        // Picture sizes apply after the scale key so "w" wins (fits the picture to the box).
        if (kind == "picture") {
            if (j.contains("w")) obj->setWidth(num(j, "w", 0));
            if (j.contains("h")) obj->setHeight(num(j, "h", 0));
            // With one size given, the other axis takes the same scale and the picture keeps its
            // proportions. With both, each axis is fitted on its own, so the picture may be
            // stretched.
            if (j.contains("w") && !j.contains("h")) obj->scaleY = obj->scaleX;
            if (j.contains("h") && !j.contains("w")) obj->scaleX = obj->scaleY;
        }
        path.pop_back();
        return obj;
    }
};

Library::Library(fs::path assetDir) : assetDir_(std::move(assetDir)) {}

// Checks only the top level of the file; children are checked when build() walks them. Nothing is
// stored until every test here has passed, so a symbol that failed is read from disk again at the
// next call.
const Library::Loaded& Library::load(const std::string& symbol, std::vector<std::string>& chain) {
    auto it = loaded_.find(symbol);
    if (it != loaded_.end()) return *it->second;
    // No slash or dot can get into the file name, so the lookup stays directly inside the artwork
    // folder.
    bool plain = !symbol.empty() && std::all_of(symbol.begin(), symbol.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    if (!plain) throw ArtworkError("bad artwork symbol name '" + symbol + "' (letters, digits and _ only)");
    auto file = assetDir_ / "artwork" / (symbol + ".json");
    std::ifstream in(file);
    if (!in) throw ArtworkError("no artwork symbol '" + symbol + "' (no file " + file.string() + ")");
    auto loaded = std::make_shared<Loaded>();
    loaded->file = file;
    try {
        loaded->doc = json::parse(in);
    } catch (const json::exception& e) {
        // Syntax errors and numbers past any double ("1e3009") alike.
        throw ArtworkError(file.string() + ": not valid JSON: " + e.what());
    }
    auto& d = loaded->doc;
    auto bad = [&](const std::string& what) { throw ArtworkError(file.string() + ": " + what); };
    if (!d.is_object()) bad("the file must hold one object");
    // d is not const, so [] on a missing key would add it to the document with null. The contains
    // test in front prevents that.
    if (!d.contains("format") || d["format"] != 1) bad("'format' must be 1");
    if (!d.contains("symbol") || d["symbol"] != symbol) bad("'symbol' must be \"" + symbol + "\", the file's name");
    // The two answers are equal when both keys are present or both are missing, so exactly one of
    // them gets through.
    if (d.contains("children") == d.contains("states")) bad("a symbol has either 'children' or 'states'");
    for (auto& [k, v] : d.items())
        if (k != "format" && k != "symbol" && k != "children" && k != "states" && k != "mouseChildren" &&
            k != "comment")
            bad("unknown key '" + k + "'");
    (void)chain;
    // The reference stays good while nested symbols are loaded during a build, as adding to a
    // std::map moves no existing entry.
    return *loaded_.emplace(symbol, loaded).first->second;
}

display::SpritePtr Library::build(const std::string& symbol, std::vector<std::string>& chain) {
    // chain holds the symbols now being built, outermost first. If A uses B and B uses A, the
    // chain is A, B when A comes up again, and the error reads "A -> B -> A". Without this test
    // the recursion would not end.
    if (std::find(chain.begin(), chain.end(), symbol) != chain.end()) {
        std::string cycle;
        for (auto& c : chain) cycle += c + " -> ";
        throw ArtworkError("use cycle: " + cycle + symbol);
    }
    const Loaded& l = load(symbol, chain);
    chain.push_back(symbol);
    Builder b{*this, l.file, chain, {}};
    display::SpritePtr root;
    if (l.doc.contains("states")) {
        auto clip = std::make_shared<display::Clip>();
        clip->setStates(b.states(l.doc["states"]));
        root = clip;
    } else {
        root = std::make_shared<display::Sprite>();
        b.children(*root, l.doc["children"]);
    }
    root->symbol = symbol;
    root->name = symbol;
    root->mouseChildren = b.flag(l.doc, "mouseChildren", true);
    // Taking the symbol off again allows it to be used twice side by side; only a use inside
    // itself is a cycle. After an error this is skipped, which does no harm because make() drops
    // the whole chain.
    chain.pop_back();
    return root;
}

display::SpritePtr Library::make(const std::string& symbol) {
    std::vector<std::string> chain;
    return build(symbol, chain);
}

// Builds the full tree and drops it, which tests nested symbols and pictures too and leaves them
// cached for later calls.
void Library::check(const std::string& symbol) { (void)make(symbol); }

std::vector<std::string> Library::symbols() const {
    std::vector<std::string> out;
    // With the error code, a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(assetDir_ / "artwork", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The cache key is the path exactly as written, and callers with the same path get the same
// Picture object. A failed decode is not remembered, so the next call tries the file again.
display::PicturePtr Library::picture(const std::string& relativePath) {
    auto it = pictures_.find(relativePath);
    if (it != pictures_.end()) return it->second;
    std::string error;
    auto pic = decodePictureFile(assetDir_ / relativePath, error);
    if (!pic) throw ArtworkError(error);
    pictures_[relativePath] = pic;
    return pic;
}

namespace {
// Guards chosenDir and sharedLib. It is not held while a tree is built.
std::mutex libMutex;
std::optional<fs::path> chosenDir;
std::unique_ptr<Library> sharedLib;

// Linux gives the running program's path through this link; if it can't be read, the current
// directory is used.
fs::path exeDir() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(".") : p.parent_path();
}
} // namespace

fs::path assetDir() {
    std::lock_guard lock(libMutex);
    if (chosenDir) return *chosenDir;
    // An empty variable counts as not set. This folder and a chosen one are taken without a look
    // at the disk, whereas the build's folder must exist.
    if (const char* env = std::getenv("ORVESSA_ASSETS"); env && *env) return env;
#ifdef ORVESSA_ASSET_DIR
    if (fs::exists(ORVESSA_ASSET_DIR)) return ORVESSA_ASSET_DIR;
#endif
    return exeDir() / "assets";
}

void setAssetDir(fs::path dir) {
    std::lock_guard lock(libMutex);
    chosenDir = std::move(dir);
    // Drops the old Library with its caches, so a reference obtained from library() must not be
    // kept across this call.
    sharedLib.reset();
}

Library& library() {
    // assetDir() takes libMutex itself, and a std::mutex can't be locked twice by one thread, so
    // it must run before the lock below.
    auto dir = assetDir();
    std::lock_guard lock(libMutex);
    // Comparing folders also catches a change of ORVESSA_ASSETS between calls, which setAssetDir
    // knows nothing about.
    if (!sharedLib || sharedLib->assetDir() != dir) sharedLib = std::make_unique<Library>(dir);
    return *sharedLib;
}

display::SpritePtr make(const std::string& symbol) { return library().make(symbol); }

} // namespace artwork
