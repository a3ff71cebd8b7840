#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/Placeholder.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

/// The review of a finished order's technician: three heart scales and a comment, or the
/// existing review shown read-only.
class ClientOrderRecordView : public MySprite {
public:
    static constexpr const char* TITLE = "评价";
    static constexpr const char* PLACEHOLDER = "写点感受吧，您的意见对其他用户很有帮助！";
    static constexpr int MAX_CHARS = 126;
    static constexpr const char* NO_CREDIT_TEXT = "\r请选择信用等级！";
    static constexpr const char* NO_MAJOR_TEXT = "\r请选择专业等级！";
    static constexpr const char* NO_TIME_TEXT = "\r请选择守时等级！";
    static constexpr const char* NO_COMMENT_TEXT = "\r请填写评论！";
    static constexpr const char* SUBMITTED_TEXT = "\r评价已提交！";
    /// A mark's states.
    static constexpr int EMPTY = 1;
    static constexpr int FILLED = 3;

    /// checking: the cover is on until the server says whether a review exists (and stays on
    /// when it never says); editable: no review yet; readOnly: a review exists or was just sent.
    enum class Mode { checking, editable, readOnly };

    ClientOrderRecordView(std::string technicianId, std::string orderId);
    ~ClientOrderRecordView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    Mode mode() const { return mode_; }
    /// The score of scale 1 (credit), 2 (skill) or 3 (punctuality): "" while none is chosen,
    /// else "1" to "5".
    const std::string& score(int scale) const { return scales_.at(scale - 1).score; }

    /// How many marks the rating `field` of a review fills: those whose index lies below it, so a
    /// value past either end of the scale fills none or all, and one that is no number none.
    static int filledMarks(std::optional<double> rating);

private:
    struct Scale {
        display::SpritePtr group;
        std::array<std::shared_ptr<display::Clip>, 5> marks;
        std::string score;
    };

    void checkReview();
    void reviewCom(const Json& answer);
    void submit();
    void submitted(const Json& answer);
    void setMode(Mode m);

    std::string technicianId_, orderId_;
    display::SpritePtr page_;
    display::TextFieldPtr contentTxt_;
    display::DisplayObjectPtr comBtn_, coverMc_;
    std::array<Scale, 3> scales_;
    Placeholder comment_;
    Mode mode_ = Mode::checking;
};

} // namespace app
