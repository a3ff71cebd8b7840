// A receipt written by the PDF writer, read back as a person's PDF reader would: pdftotext
// gives its text in reading order, pdfinfo its page count.

#include "render/PdfReceipts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// What a command prints; the path is the test's own temporary file.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\f') out += c;
    return out;
}

TEST(PdfReceipts, OnePageWhoseTextIsTheReceiptsInOrder) {
    const fs::path dir = fs::temp_directory_path() / ("orvessa-receipt-" + std::to_string(::getpid()));
    const fs::path file = dir / "receipts" / "order-9.pdf";
    platform::Receipt r;
    r.title = "电子收据";
    r.subtitle = "订单号 20260308000009";
    r.rows = {{"服务项目", "中式推拿/90min"},
              {"美疗师", "李静"},
              {"服务时间", "2026-03-09 22:30 - 2026-03-10 00:00"},
              {"服务地址", "上海市 浦东区 世纪大道1号 三号楼二单元十二层一千二百零三室，请按门铃后稍候片刻"},
              {"项目价格", "￥ 218"},
              {"优惠券", "20元优惠券"},
              {"订单金额", "￥ 198"},
              {"追加金额", "￥ 50.5"},
              {"支付方式", "余额支付"}};
    r.totalLabel = "合计";
    r.totalValue = "￥ 248.5";
    r.footer = "Orvessa 上门服务 · 开具于 2026-03-10 09:00";

    render::PdfReceipts writer;
    ASSERT_TRUE(writer.write(file, r));
    ASSERT_TRUE(fs::is_regular_file(file));

    const std::string info = output("pdfinfo '" + file.string() + "' 2>&1");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           电子收据"), std::string::npos) << info;

    // Line by line as laid out; blanks and line breaks are pdftotext's own.
    const std::string text = squeezed(output("pdftotext -layout -enc UTF-8 '" + file.string() + "' - 2>&1"));
    std::string expected = squeezed(r.title + r.subtitle);
    for (const auto& [label, value] : r.rows) expected += squeezed(label + value);
    expected += squeezed(r.totalLabel + r.totalValue + r.footer);
    EXPECT_EQ(text, expected);

    // A folder that cannot be made is a failed write, not a crash.
    EXPECT_FALSE(writer.write("/proc/orvessa/receipt.pdf", r));
    if (!std::getenv("ORVESSA_KEEP_RECEIPT")) fs::remove_all(dir);
}

} // namespace
