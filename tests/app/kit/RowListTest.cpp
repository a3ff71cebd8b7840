// The row list as a list page uses it: rows bound to records, a tap that chooses one, the empty
// state, a failed read with its retry, and a long answer.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AllPages.h"
#include "app/kit/RowList.h"
#include "app/kit/ScrollArea.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

using namespace app;

namespace {

struct Item {
    std::string id, name;
};

/// A list page drawn from the list artwork, whose rows show an item's name.
class ListPage : public MySprite {
public:
    void init() override {
        inNum = 0;
        clientBol = false;
        name = "ListPage";
        page = addChild(artwork::make("AllListPage"));
        scroll = std::make_unique<ScrollArea>(page->child<display::DisplayObject>("maskMc"),
                                              page->child<display::Sprite>("info"));
        scroll->setMaskHeight(600);
        list = std::make_unique<RowList<Item>>(*this, *scroll, RowList<Item>::Options{"ProjectBar", "item", "暂无项目"},
                                               [](display::Sprite& row, const Item& item) {
                                                   row.child<display::TextField>("titleTxt")->setText(item.name);
                                               });
        list->onChoose([this](const Item& item) { chosen.push_back(item.id); });
    }
    void clearFnOver() override { removeSelf(); }

    display::SpritePtr page;
    std::unique_ptr<ScrollArea> scroll;
    std::unique_ptr<RowList<Item>> list;
    std::vector<std::string> chosen;
};

class RowLists : public apptest::AppFixture {
protected:
    void SetUp() override { startApp(); }
    std::shared_ptr<ListPage> open() {
        auto p = std::make_shared<ListPage>();
        AllPages::addPage(p);
        settle();
        return p;
    }
    static std::vector<Item> items(int n) {
        std::vector<Item> out;
        for (int i = 0; i < n; ++i) out.push_back({"id" + std::to_string(i), "项目" + std::to_string(i)});
        return out;
    }
};

} // namespace

TEST_F(RowLists, RowsShowTheirRecordsAndATapChoosesTheRecordOfItsRow) {
    auto p = open();
    p->list->show(items(3));
    EXPECT_EQ(h().text("item1.titleTxt"), "项目1");
    EXPECT_EQ(p->list->notice(), "");
    h().tap("item2");
    h().tap("item0.titleTxt");
    EXPECT_EQ(p->chosen, (std::vector<std::string>{"id2", "id0"}));
    // Rows placed in another order still choose their own record.
    p->list->arrange({2, 1, 0});
    EXPECT_LT(h().find("item2").y, h().find("item0").y);
    h().tap("item2");
    EXPECT_EQ(p->chosen.back(), "id2");
    // A tap that ends a drag chooses nothing.
    p->list->show(items(30));
    const auto before = p->chosen.size();
    h().drag("item3", 0, -200);
    settle();
    EXPECT_EQ(p->chosen.size(), before);
}

TEST_F(RowLists, NoRecordsSayItAndAFailedReadOffersToTryAgain) {
    auto p = open();
    p->list->show({});
    EXPECT_EQ(p->list->notice(), "暂无项目");
    EXPECT_TRUE(h().visible("emptyTxt"));
    int retries = 0;
    p->list->showFailure([&] { ++retries; });
    EXPECT_EQ(p->list->notice(), RowList<Item>::RETRY_TEXT);
    h().tap("emptyTxt");
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(p->list->notice(), "");
    // With rows on view a failed read leaves them as they are.
    p->list->show(items(2));
    p->list->showFailure([&] { ++retries; });
    EXPECT_EQ(p->list->notice(), "");
    EXPECT_EQ(p->list->rows().size(), 2u);
}

TEST_F(RowLists, AListOffViewHidesItsRowsAndItsLineUntilItIsOnViewAgain) {
    auto p = open();
    p->list->show({});
    p->list->setOnView(false);
    EXPECT_FALSE(h().visible("emptyTxt"));
    // What it learns meanwhile shows once it is on view again.
    p->list->show(items(0));
    EXPECT_FALSE(h().visible("emptyTxt"));
    p->list->setOnView(true);
    EXPECT_TRUE(h().visible("emptyTxt"));
    EXPECT_EQ(p->list->notice(), "暂无项目");
    p->list->show(items(2));
    p->list->setOnView(false);
    EXPECT_FALSE(h().visible("item0"));
    p->list->setOnView(true);
    EXPECT_TRUE(h().visible("item0"));
    EXPECT_FALSE(h().visible("emptyTxt"));
}

TEST_F(RowLists, AFiveThousandRowAnswerStacksEveryRowBelowTheLast) {
    auto p = open();
    p->list->show(items(5000));
    const auto& rows = p->list->rows();
    ASSERT_EQ(rows.size(), 5000u);
    const double rowHeight = rows.front()->height();
    EXPECT_DOUBLE_EQ(rows.back()->y, 4999 * rowHeight);
    EXPECT_EQ(h().text("item4999.titleTxt"), "项目4999");
}

TEST_F(RowLists, AppendedRowsComeBelowAndAListOfAnotherContentFillsItWhileHidden) {
    auto p = open();
    p->list->show(items(2));
    p->list->append({{"idX", "追加"}});
    ASSERT_EQ(p->list->rows().size(), 3u);
    EXPECT_EQ(h().text("item2.titleTxt"), "追加");
    EXPECT_DOUBLE_EQ(h().find("item2").y, h().find("item1").y + h().find("item1").height());
    h().tap("item2");
    EXPECT_EQ(p->chosen.back(), "idX") << "an appended row chooses its own record";

    // A second content the scroll area shows later (a tab not on view): its rows land in it.
    auto other = std::make_shared<display::Sprite>();
    other->visible = false;
    p->page->addChild(other);
    RowList<Item> hidden(*p, *p->scroll, {"ProjectBar", "other", "", other}, [](display::Sprite&, const Item&) {});
    hidden.show(items(2));
    EXPECT_EQ(other->numChildren(), 2u);
    EXPECT_EQ(p->list->rows().size(), 3u) << "the content on view keeps its rows";
    EXPECT_DOUBLE_EQ(other->y, p->scroll->maskTop()) << "placed at the top of the window for when it shows";
}
