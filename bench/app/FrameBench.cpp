// One full frame of a 1080 x 1920 stage showing a masked list of 100 rows, each with a picture,
// two text lines and a clip. Goal: median under 4 ms.
#include "artwork/Artwork.h"
#include "display/Display.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>

namespace {

struct ListScreen {
    std::shared_ptr<display::Stage> stage = std::make_shared<display::Stage>(1080, 1920);
    display::SpritePtr info = std::make_shared<display::Sprite>();
    std::shared_ptr<display::Shape> mask = std::make_shared<display::Shape>();
    display::PicturePtr photo = artwork::library().picture("artwork/gallery/photo.png");

    ListScreen() {
        auto root = stage->addChild(std::make_shared<display::Sprite>());
        root->scaleX = root->scaleY = 1080 / 640.0;
        auto bar = artwork::make("Gallery")->child<display::Sprite>("titleBar");
        bar->removeFromParent();
        root->addChild(bar);
        mask->y = 88;
        mask->items.push_back(display::ShapeItem::rect({0, 0, 640, 1137 - 88}, 0xFFFFFFFF));
        root->addChild(mask);
        info->y = 88;
        info->setMask(mask);
        root->addChild(info);
        for (int i = 0; i < 100; ++i) {
            auto row = artwork::make("GalleryRow");
            row->y = info->height();
            row->child<display::TextField>("nameTxt")->setText("美疗师 " + std::to_string(i));
            row->child<display::TextField>("infoTxt")->setText("从业 5 年 · 距离 " + std::to_string(i) + ".2km");
            auto bmp = std::make_shared<display::Bitmap>(photo);
            bmp->setWidth(80);
            bmp->scaleY = bmp->scaleX;
            row->child<display::Sprite>("picMc")->addChild(bmp);
            row->child<display::Clip>("heartMc")->gotoAndStop(i % 2 + 1);
            info->addChild(row);
        }
    }
};

void BM_FullFrameMaskedList100(benchmark::State& state) {
    auto& renderer = render::installBackends();
    ListScreen screen;
    auto target = display::Picture::make(1080, 1920);
    renderer.render(*screen.stage, *target); // first frame lays the texts out
    double y = 88;
    for (auto _ : state) {
        // Scroll a little every frame, as a drag does, so nothing is drawn from a stale spot.
        y = y > -5000 ? y - 7 : 88;
        screen.info->y = y;
        renderer.render(*screen.stage, *target, 0xFFF5F5F5);
        benchmark::DoNotOptimize(target->pixels.data());
    }
    state.counters["drawn"] = renderer.drawnLastFrame();
    state.counters["culled"] = renderer.culledLastFrame();
}
BENCHMARK(BM_FullFrameMaskedList100)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
