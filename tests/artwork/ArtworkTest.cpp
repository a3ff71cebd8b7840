/*
 * Writes small symbol files into a temporary folder, has Library build display trees from them,
 * and checks either the finished tree or the text of the ArtworkError. Each temporary folder lives
 * as long as its TempAssets object, so the Library reading from it is declared after it. One test
 * reads the packaged assets instead of temporary ones, and the last calls the colour parser with
 * no Library at all.
 */
#include "artwork/Artwork.h"
#include "display/Bitmap.h"
#include "display/Clip.h"
#include "display/TextField.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using artwork::ArtworkError;
using artwork::Library;

namespace {

/// A private asset folder with the given symbol files.
struct TempAssets {
    // Handed to Library as the asset root; the symbol files sit one level below it, in `artwork`.
    fs::path dir;
    explicit TempAssets(const std::map<std::string, std::string>& files) {
        // The process id keeps parallel test processes apart, and the counter keeps folders within
        // one process apart.
        dir = fs::temp_directory_path() /
              ("orvessa-art-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(dir / "artwork");
        // The map key becomes the file name, while the symbol name inside the text is separate, so
        // a case can make the two disagree. The temporary stream closes at the end of the
        // statement, so the file is complete before any Library opens it.
        for (auto& [name, text] : files) std::ofstream(dir / "artwork" / (name + ".json")) << text;
    }
    ~TempAssets() { fs::remove_all(dir); }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// Splices `children` in unparsed, so it must be a comma-separated run of JSON objects or empty:
// sym("Q", "") ends in "children": [].
std::string sym(const std::string& name, const std::string& children) {
    return R"({"format": 1, "symbol": ")" + name + R"(", "children": [)" + children + "]}";
}

} // namespace

TEST(Artwork, EveryPackagedSymbolLoads) {
    Library lib(ORVESSA_ASSET_DIR);
    auto names = lib.symbols();
    // Without this an empty symbol list would skip the loop and pass.
    ASSERT_FALSE(names.empty());
    for (auto& n : names) EXPECT_NO_THROW(lib.check(n)) << n;
}

// Three files work together: Page places Row and Mark through "use" entries, and Mark has "states"
// at its root where the other two have "children".
TEST(Artwork, BuildsEveryKindWithNamesStatesMasksAndUse) {
    TempAssets a({{"Row", sym("Row", R"({"kind": "text", "name": "txt", "w": 100, "h": 40, "text": "行"},
                                        {"kind": "shape", "name": "bg", "shape": "rect", "w": 600, "h": 100, "fill": "#FFF"})")},
                  {"Mark", R"({"format": 1, "symbol": "Mark", "states": [
                      [{"kind": "shape", "name": "off", "shape": "circle", "r": 10, "fill": "#CCCCCC"}],
                      [{"kind": "shape", "name": "on", "shape": "circle", "r": 10, "fill": "#0ABB64"}]]})"},
                  {"Page", sym("Page", R"(
                      {"kind": "shape", "name": "maskMc", "y": 100, "shape": "rect", "w": 640, "h": 300, "fill": "#FFFFFF80"},
                      {"kind": "sprite", "name": "info", "y": 100, "mask": "maskMc", "mouseChildren": false, "children": [
                         {"kind": "use", "name": "row", "symbol": "Row", "set": {"txt": "第一行"}}]},
                      {"kind": "use", "name": "mark", "symbol": "Mark", "x": 5, "state": 2},
                      {"kind": "clip", "name": "timesMc", "states": [
                         [{"kind": "sprite", "name": "btn1"}],
                         [{"kind": "sprite", "name": "btn1"}, {"kind": "sprite", "name": "btn2"}]]},
                      {"kind": "text", "name": "nameTxt", "type": "input", "w": 300, "h": 88, "restrict": "0-9", "maxChars": 13,
                       "password": true, "visible": false, "alpha": 0.5})")}});
    Library lib(a.dir);
    auto page = lib.make("Page");
    EXPECT_EQ(page->symbol, "Page");
    auto info = page->child<display::Sprite>("info");
    EXPECT_EQ(info->mask(), page->find("maskMc"));
    EXPECT_FALSE(info->mouseChildren);
    // The path runs through the used symbol: "row" is the name given where Row is placed, "txt"
    // the name inside Row's own file. The "set" entry has replaced Row's default text.
    EXPECT_EQ(page->child<display::TextField>("info.row.txt")->text(), "第一行");
    // The mask is 300 tall, so 100 shows that the height comes from the content: the row's
    // 100-tall bg, with the 40-tall text inside its extent.
    EXPECT_EQ(info->height(), 100);
    auto mark = page->child<display::Clip>("mark");
    EXPECT_EQ(mark->currentState(), 2);
    // "on" exists only in Mark's second state, so finding it proves that the state's children were
    // swapped in, not just the number.
    EXPECT_NE(mark->find("on"), nullptr);
    auto times = page->child<display::Clip>("timesMc");
    EXPECT_EQ(times->totalStates(), 2);
    auto name = page->child<display::TextField>("nameTxt");
    EXPECT_TRUE(name->isInput());
    EXPECT_EQ(name->maxChars, 13);
    EXPECT_TRUE(name->displayAsPassword());
    EXPECT_FALSE(name->visible);
    EXPECT_EQ(name->alpha, 0.5);
    // The restriction "0-9" drops the a and the b; the three digits left are well below the
    // 13-character limit.
    name->insertText("12ab3");
    EXPECT_EQ(name->text(), "123");
    // Each make is a fresh tree.
    EXPECT_NE(lib.make("Page")->find("nameTxt"), page->find("nameTxt"));
}

// Each case holds one fault and lists fragments that must all appear in the error text. Nested
// objects are named with slashes, as in bar/bg, unlike the dotted paths used for lookup. The clip
// case has a single state and asks for state 3, hence the range 1..1.
TEST(Artwork, BadArtworkFailsLoudlyNamingFilePathAndFault) {
    struct Case {
        std::map<std::string, std::string> files;
        // The last entry describes the fault itself; it labels the failure when no error is
        // thrown.
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {{{"P", sym("P", R"({"kind": "sprite", "name": "bar", "children": [{"kind": "shap", "name": "bg"}]})")}},
         {"P.json", "bar/bg", "unknown kind 'shap'"}},
        {{{"P", sym("P", R"({"kind": "shape", "name": "bg", "shape": "rect", "w": 1, "h": 1, "fill": "#12"})")}},
         {"P.json", "bg", "bad colour '#12'"}},
        {{{"P", sym("P", R"({"kind": "use", "name": "bar", "symbol": "TitleBar"})")}},
         {"P.json", "bar", "no artwork symbol 'TitleBar'"}},
        {{{"A", sym("A", R"({"kind": "use", "name": "b", "symbol": "B"})")},
          {"B", sym("B", R"({"kind": "use", "name": "a", "symbol": "A"})")}},
         {"use cycle: A -> B -> A"}},
        {{{"P", R"({"format": 1, "symbol": "P", "children": [)"}}, {"P.json", "not valid JSON"}},
        {{{"P", sym("Q", "")}}, {"P.json", "'symbol' must be \"P\""}},
        {{{"P", R"({"format": 2, "symbol": "P", "children": []})"}}, {"P.json", "'format' must be 1"}},
        {{{"P", sym("P", R"({"kind": "text", "name": "t", "w": 10, "h": 10, "colour": "#FFF"})")}},
         {"P.json", "t", "unknown key 'colour'"}},
        {{{"P", sym("P", R"({"kind": "sprite", "name": "info", "mask": "maskMc"})")}},
         {"P.json", "info", "mask 'maskMc' is not a sibling"}},
        {{{"P", sym("P", R"({"kind": "picture", "name": "pic", "file": "com/pics/none.png"})")}},
         {"P.json", "pic", "none.png"}},
        {{{"P", sym("P", R"({"kind": "picture", "name": "pic", "file": "../../etc/passwd"})")}},
         {"P.json", "pic", "inside the asset folder"}},
        {{{"P", sym("P", R"({"kind": "clip", "name": "c", "states": [[]], "state": 3})")}},
         {"P.json", "c", "out of 1..1"}},
    };
    for (auto& c : cases) {
        TempAssets a(c.files);
        Library lib(a.dir);
        // The map is sorted, so the first key is the alphabetically first symbol. The cycle case
        // depends on this: starting from A gives the chain A -> B -> A.
        std::string top = c.files.begin()->first;
        try {
            lib.make(top);
            // Reached only when make returned normally. ADD_FAILURE records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "no error for " << c.mentions.back();
        } catch (const ArtworkError& e) {
            for (auto& m : c.mentions) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
    }
    // A name without a file and a name that is really a path must both end in ArtworkError.
    Library lib(fs::temp_directory_path());
    EXPECT_THROW(lib.make("Nowhere"), ArtworkError);
    EXPECT_THROW(lib.make("../x"), ArtworkError);
}

TEST(Artwork, ColoursParse) {
    struct Case {
        const char* text;
        // Laid out as 0xAARRGGBB; nullopt means the text is not a colour.
        std::optional<display::Color> color;
    };
    // Three digits are doubled and six get full alpha. With eight, the last pair is the alpha and
    // moves to the top byte: #00000080 becomes 0x80000000. A missing '#', five digits or a non-hex
    // letter give nullopt.
    const Case cases[] = {{"#0ABB64", 0xFF0ABB64},  {"#fff", 0xFFFFFFFF},     {"#00000080", 0x80000000},
                          {"0ABB64", std::nullopt}, {"#0ABB6", std::nullopt}, {"#GGGGGG", std::nullopt}};
    for (auto& c : cases) EXPECT_EQ(artwork::parseColor(c.text), c.color) << c.text;
}
