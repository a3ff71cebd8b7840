#pragma once

#include "platform/Receipts.h"

namespace render {

/// Receipts as one A5 page of PDF drawn by Cairo's PDF surface and laid out by Pango, in the
/// app's own type ("Noto Sans CJK SC") and colours: the accent heading band, labels in the
/// secondary grey, values in the text colour, dividers, the total in the accent.
class PdfReceipts final : public platform::Receipts {
public:
    bool write(const std::filesystem::path& file, const platform::Receipt& receipt) override;
};

} // namespace render
