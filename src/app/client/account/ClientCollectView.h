#pragma once

#include <memory>

#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

class ScrollArea;

/// The customer's favourites, projects (tab 1) and technicians (tab 2); a row opens the
/// favourite's own page, from which a booking can start in the home tab.
class ClientCollectView : public MySprite {
public:
    static constexpr const char* TITLE = "我的收藏";
    static constexpr const char* NO_PROJECTS_TEXT = "暂无收藏的项目";
    static constexpr const char* NO_TECHNICIANS_TEXT = "暂无收藏的美疗师";
    /// The width of a row's picture, a technician's photo or a project's picture (the rows'
    /// picture box).
    static constexpr double PHOTO_WIDTH = 100;

    /// The hearts a favourite technician fills: one for every place below the score, so a
    /// score of 3.5 fills four.
    static int hearts(const rec::Technician& t);

    ClientCollectView();
    ~ClientCollectView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// Shows tab 1 (projects) or 2 (technicians), without asking again.
    void selectTab(int n);
    int curPage() const { return curPage_; }
    void loadTechnicians();
    void loadProjects();

    const std::vector<rec::Project>& projects() const { return projects_->records(); }
    const std::vector<rec::Technician>& technicians() const { return technicians_->records(); }

private:
    void techniciansCom(const Json& answer);
    void projectsCom(const Json& answer);

    display::SpritePtr page_;
    display::DisplayObjectPtr highlight_;
    std::unique_ptr<ScrollArea> scroll1_, scroll2_;
    std::unique_ptr<RowList<rec::Project>> projects_;
    std::unique_ptr<RowList<rec::Technician>> technicians_;
    PictureStrip projectPictures_{*this}, technicianPictures_{*this};
    int curPage_ = 1;
    bool firstLoad_ = true;
};

} // namespace app
