/*
 * Fills a store with a complete demo data set and draws the pictures its records name. The
 * constant tables hold the catalogue, cities and technicians, and seedDemo walks them in one
 * database write, keeping the ids it gets back so that later rows can refer to earlier ones. The
 * order is therefore fixed: cities, projects and technicians come first, then customers, addresses
 * and coupons, then the orders, comments and collections that need them. Orders pick projects and
 * technicians by position, so the order of the table entries is part of the data. Times are set
 * relative to the store's clock, which is read once.
 */
#include "seed/DemoSeed.h"

#include "seed/PictureMaker.h"
#include "store/CouponStore.h"
#include "store/SeedStore.h"

#include <cstdio>
#include <vector>

namespace orvessa::seed {

using store::Connection;
using store::SeedStore;
using namespace util;

namespace {

// The first character of a UTF-8 name (a surname for a technician's portrait).
std::string firstCharacter(const std::string& name) {
    // An empty name has no first byte to step over and comes back as it is.
    if (name.empty()) return name;
    // Starts after the lead byte and takes in continuation bytes, those of the form 10xxxxxx. For
    // "李静", six bytes long, n stops at 3 and the first three bytes are returned.
    std::size_t n = 1;
    while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) ++n;
    return name.substr(0, n);
}

// The two colours of a picture, passed on to the picture maker as its from and to.
struct Palette {
    Rgb from, to;
};
// Chosen by an index that wraps around, so entries can be added or removed without touching the
// callers; doing so only changes which colours a picture gets.
const Palette palettes[] = {
    {{0x0A, 0xBB, 0x64}, {0x06, 0x7D, 0x5A}}, {{0xF6, 0xA1, 0x8B}, {0xC9, 0x5D, 0x7A}},
    {{0x7F, 0xB8, 0xE6}, {0x3F, 0x6F, 0xB5}}, {{0xF3, 0xC6, 0x6B}, {0xD0, 0x84, 0x3C}},
    {{0xB9, 0x9B, 0xE0}, {0x6E, 0x58, 0xA8}}, {{0x9A, 0xD3, 0xC5}, {0x3E, 0x8E, 0x8A}},
};

// Writes pictures below the media directory while handing back paths relative to it, so records
// don't depend on where the directory lies.
class Pictures {
public:
    explicit Pictures(std::string mediaDir) : dir_(std::move(mediaDir)) {}
    // Draws the picture and returns its path as records name it.
    std::string draw(const std::string& path, int w, int h, const std::string& title, int look) {
        // The index wraps at the table's size: with six palettes, look 8 takes entry 2.
        const Palette& p = palettes[static_cast<std::size_t>(look) % std::size(palettes)];
        writeJpeg(dir_ + "/" + path, PictureSpec{w, h, p.from, p.to, title, static_cast<std::uint32_t>(++count_)});
        return path;
    }

private:
    std::string dir_;
    // Goes up before each picture, so the first one gets 1. The number is part of the picture's
    // spec and depends on the order of the draw calls.
    int count_ = 0;
};

// The 33 half-hour starts from 10:00 to 02:00 of the next day, joined by commas. The minutes wrap
// at midnight: i = 28 gives 1440, written as 00:00, and i = 32 gives 1560, written as 02:00.
std::string allGridTimes() {
    std::string out;
    char buf[8];
    for (int i = 0; i < 33; ++i) {
        int minutes = (10 * 60 + i * 30) % (24 * 60);
        std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
        out += (i ? "," : "") + std::string(buf);
    }
    return out;
}

// The day shift's starts, 10:00 to 18:00 with both ends included, which makes 17 entries in the
// same format as the full grid.
std::string dayTimes() {
    std::string out;
    char buf[8];
    for (int m = 10 * 60; m <= 18 * 60; m += 30) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", m / 60, m % 60);
        out += (out.empty() ? "" : ",") + std::string(buf);
    }
    return out;
}

struct ProjectSeed {
    const char* name;
    // Prices are whole yuan here and are multiplied by 100 wherever they are stored, since the
    // store counts in fen. An order picks its option by position in this list.
    std::vector<std::pair<int, int>> durations; // minutes, yuan
    const char* intro;
};

struct KindSeed {
    const char* name;
    std::vector<ProjectSeed> projects;
};

// Projects are numbered from 0 straight through all the kinds, so 足底反射 is project 5. The orders
// below use these numbers, and moving or inserting a project changes what they book.
const std::vector<KindSeed> kinds = {
    {"全身按摩",
     {{"中式推拿", {{60, 198}, {90, 288}, {120, 368}}, "传统中式手法，疏通经络，缓解久坐带来的腰背酸痛。"},
      {"精油SPA", {{60, 268}, {90, 388}, {120, 498}}, "温热植物精油配合舒缓手法，放松身心，改善睡眠。"},
      {"肩颈舒缓", {{60, 158}, {90, 228}}, "针对肩颈僵硬的专项调理，适合长时间使用电脑的人群。"}}},
    {"面部护理",
     {{"补水焕颜", {{60, 238}, {90, 338}}, "多重补水导入，改善干燥暗沉，肌肤透亮有光泽。"},
      {"深层清洁", {{60, 198}, {90, 288}}, "温和去除老废角质与毛孔污垢，让肌肤自由呼吸。"}}},
    {"足部理疗",
     {{"足底反射", {{60, 128}, {90, 188}, {120, 238}}, "按压足底反射区，促进循环，消除一天的疲劳。"},
      {"艾草足浴", {{60, 138}, {90, 198}}, "艾草热敷泡脚配合足部按摩，驱寒暖身。"}}},
    {"美体塑形",
     {{"淋巴排毒", {{90, 398}, {120, 498}}, "轻柔淋巴引流手法，帮助消除水肿，身体轻盈。"},
      {"产后修复", {{90, 458}, {120, 588}}, "专为产后妈妈设计的骨盆与腰腹调理方案。"}}},
};

struct DistrictSeed {
    const char* name;
    double lng, lat;
};
struct CitySeed {
    const char* id;
    const char* name;
    double lng, lat;
    // Technicians name their district by its position in this list, so new districts belong at the
    // end.
    std::vector<DistrictSeed> districts;
};

const std::vector<CitySeed> cities = {
    {"sh",
     "上海",
     121.4737,
     31.2304,
     {{"黄浦区", 121.4903, 31.2222},
      {"徐汇区", 121.4365, 31.1886},
      {"静安区", 121.4477, 31.2286},
      {"杨浦区", 121.5260, 31.2595},
      {"浦东新区", 121.5447, 31.2216},
      {"长宁区", 121.4242, 31.2204},
      {"普陀区", 121.3960, 31.2497},
      {"虹口区", 121.5052, 31.2646}}},
    {"bj",
     "北京",
     116.4074,
     39.9042,
     {{"朝阳区", 116.4436, 39.9214}, {"海淀区", 116.2981, 39.9593}, {"东城区", 116.4162, 39.9285}}},
    {"hz", "杭州", 120.1551, 30.2741, {{"西湖区", 120.1300, 30.2594}, {"上城区", 120.1692, 30.2425}}},
};

// The city must be an id from the cities table and the district a valid position in that city's
// list, because seedDemo uses both without a further check.
struct TechnicianSeed {
    const char* name;
    const char* city;
    int district;
    // Without a value the technician is stored with no star level, as for the newcomer with no
    // orders.
    std::optional<int> stars;
    int orders;
    const char* intro; // "" = none
    const char* range;
    bool dayShift;
    // Degrees added to the district's coordinates, so technicians of one district don't all stand
    // on the same point.
    double dLng, dLat;
};

// The first entry becomes the demo technician, with the account's phone and password and every
// project. The next five also get the regular customer's orders, so at least six entries are
// needed.
const std::vector<TechnicianSeed> technicians = {
    {"李静", "sh", 3, 5, 326, "从业八年，擅长中式推拿与肩颈调理，手法细腻，力度适中。", "杨浦区、虹口区", false, 0.004,
     0.006},
    {"王芳", "sh", 3, 5, 214, "国家高级保健按摩师，精通精油SPA与淋巴引流。", "杨浦区、浦东新区", false, -0.012, 0.015},
    {"张敏", "sh", 7, 4, 158, "温柔耐心，面部护理经验丰富，深受回头客喜爱。", "虹口区、静安区", false, 0.006, -0.004},
    {"刘婷", "sh", 0, 4, 97, "擅长足底反射与艾草足浴，注重细节。", "黄浦区、静安区", true, 0.002, 0.003},
    {"陈丽", "sh", 1, 3, 45, "", "徐汇区、长宁区", false, -0.005, 0.004},
    {"杨雪", "sh", 4, 5, 402, "产后修复专项认证，服务过数百位新妈妈。", "浦东新区", false, 0.01, -0.008},
    {"赵倩", "sh", 2, std::nullopt, 0, "新加入的美疗师，认真负责。", "静安区、普陀区", true, 0.003, 0.002},
    {"周燕", "sh", 5, 4, 133, "手法沉稳，推拿与足疗都很拿手。", "长宁区、徐汇区", false, -0.004, -0.006},
    {"吴霞", "bj", 0, 5, 188, "十年按摩经验，北京朝阳区资深美疗师。", "朝阳区、东城区", false, 0.005, 0.004},
    {"孙悦", "bj", 1, 4, 76, "面部护理与美体塑形兼修。", "海淀区", false, -0.006, 0.003},
    {"郑琳", "hz", 0, 4, 64, "西湖边的足疗达人。", "西湖区、上城区", false, 0.004, -0.003},
    {"何佳", "hz", 1, 5, 121, "精油SPA与补水护理，服务细致。", "上城区", true, -0.003, 0.002},
};

// Drops the part past the last half hour, so 14:47 becomes 14:30. It relies on the time not being
// negative, as the remainder would then round upwards.
CivilSeconds halfHourFloor(CivilSeconds t) { return t - t % (30 * kMinute); }

// The prefix, eight digits for the creation date and the counter padded to four digits: n = 7 ends
// in 0007. The counter keeps numbers of the same day apart.
std::string orderNumber(CivilSeconds created, int n) {
    auto d = DateTime::fromSeconds(created);
    char buf[32];
    std::snprintf(buf, sizeof buf, "ORV%04d%02d%02d%04d", d.year, d.month, d.day, n);
    return buf;
}

} // namespace

// Passwords left empty are replaced by new ones. The records get only hashes, so the returned
// accounts are where the caller learns a generated password.
DemoAccounts seedDemo(store::Store& st, const std::string& mediaDir, DemoAccounts acc) {
    if (acc.customerPassword.empty()) acc.customerPassword = newPassword();
    if (acc.technicianPassword.empty()) acc.technicianPassword = newPassword();
    // Hashing is done ahead of the database write, so its cost doesn't lengthen the write.
    std::string customerHash = hashPassword(acc.customerPassword, acc.cost);
    std::string technicianHash = hashPassword(acc.technicianPassword, acc.cost);

    Pictures pics(mediaDir);
    const CivilSeconds now = st.clock()();
    // Midnight of the current day; adding days and hours to it gives the fixed times of day used
    // for the orders.
    const CivilSeconds today = DateTime::fromSeconds(now).date().seconds();

    st.db.write([&](Connection& c) {
        int seq = 0;
        for (auto& city : cities) {
            SeedStore::city(c, city.id, city.name, city.lng, city.lat, seq++);
            for (auto& d : city.districts) SeedStore::district(c, city.id, d.name, d.lng, d.lat);
        }

        // Catalogue.
        std::vector<std::int64_t> projectIds;               // projectkk ids in order
        // Has the same shape as durationsOf: [project][option] finds the stored id in one and the
        // minutes and yuan in the other. Both must grow together, once per project.
        std::vector<std::vector<std::int64_t>> durationIds; // per projectkk
        std::vector<std::vector<std::pair<int, int>>> durationsOf;
        int look = 0;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            auto& kind = kinds[k];
            std::string kindPic = pics.draw("images/kind/" + std::to_string(k + 1) + ".jpg", 300, 200, kind.name, look);
            auto kindId = SeedStore::kind(c, kind.name, kindPic, static_cast<int>(k + 1));
            for (auto& city : cities) SeedStore::cityKind(c, city.id, kindId);
            int pseq = 0;
            for (auto& p : kind.projects) {
                // Built before the new id is appended, so the keys run p1, p2 and on across all
                // kinds, and no two projects share a picture file.
                std::string key = "p" + std::to_string(projectIds.size() + 1);
                std::string weipic = pics.draw("images/projectkk/" + key + "w.jpg", 200, 200, p.name, look);
                std::string picture = pics.draw("images/projectkk/" + key + ".jpg", 640, 360, p.name, look);
                // The description names these two by bare file name, while the files themselves
                // are drawn under images/description/.
                std::string descA = key + "a.jpg", descB = key + "b.jpg";
                pics.draw("images/description/" + descA, 600, 400, p.name, look + 1);
                pics.draw("images/description/" + descB, 600, 400, "Orvessa\n安心 · 专业 · 准时", look + 2);
                // Parts are separated by ##. A part that starts with @text is text, with \r as its
                // line break, and the others are picture file names.
                std::string description =
                    std::string("@text") + p.intro + "\r服务流程：沟通需求 → 专业调理 → 放松休息。##" + descA +
                    "##@text温馨提示：\r饭后一小时内、空腹或饮酒后不宜进行。\r如有不适请及时告知美疗师。##" + descB;
                // The position starts again at 1 in each kind, unlike the running number in the
                // picture key.
                auto pkId = SeedStore::projectkk(c, kindId, p.name, weipic, picture, description, ++pseq);
                projectIds.push_back(pkId);
                // The empty list has to be there first, as the loop below appends to the last one.
                // A price of 198 yuan goes in as 19800 fen.
                durationIds.emplace_back();
                durationsOf.push_back(p.durations);
                for (auto [minutes, yuanPrice] : p.durations)
                    durationIds.back().push_back(SeedStore::project(c, pkId, minutes, yuanPrice * 100));
                ++look;
            }
        }

        // Technicians around their districts.
        std::vector<std::int64_t> techIds;
        for (std::size_t i = 0; i < technicians.size(); ++i) {
            auto& t = technicians[i];
            const CitySeed* city = nullptr;
            for (auto& cs : cities)
                if (std::string(cs.id) == t.city) city = &cs;
            auto& d = city->districts[static_cast<std::size_t>(t.district)];
            store::NewTechnician n;
            // The others get a fixed prefix and their index as two digits, 01 to 11, which keeps
            // the phones distinct and of equal length. The padding covers an index up to 99.
            n.phone = i == 0 ? acc.technicianPhone : "138000001" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            // The others keep the default hash, so no password is set for them here.
            if (i == 0) n.passwordHash = technicianHash;
            n.name = t.name;
            n.photo = pics.draw("images/technician/" + std::to_string(i + 1) + ".jpg", 200, 200, firstCharacter(t.name),
                                static_cast<int>(i));
            n.introduce = t.intro;
            n.serverRange = t.range;
            n.workTime = t.dayShift ? dayTimes() : allGridTimes();
            n.cityId = t.city;
            n.starLevel = t.stars;
            // Comes from the table and is not a count of the orders inserted below.
            n.orderCount = t.orders;
            n.longitude = d.lng + t.dLng;
            n.latitude = d.lat + t.dLat;
            auto id = SeedStore::technician(c, n, now);
            // Keeps the table's order, so techIds[0] is the demo technician. With nine projects,
            // the rule below leaves out three for each of the others: technician 1 goes without
            // projects 2, 5 and 8.
            techIds.push_back(id);
            // The demo technician offers everything; the others a varied share.
            for (std::size_t p = 0; p < projectIds.size(); ++p)
                if (i == 0 || (p + i) % 3 != 0) SeedStore::technicianProject(c, id, projectIds[p]);
        }

        // The demo customer and a regular customer who keeps the rankings lively.
        store::NewCustomer demo;
        demo.phone = acc.customerPhone;
        demo.passwordHash = customerHash;
        demo.name = "体验用户";
        demo.sex = "女";
        // Balances are in fen, so this is 500 yuan.
        demo.balanceFen = 500 * 100;
        auto cust = SeedStore::customer(c, demo, now);
        store::NewCustomer regular;
        regular.phone = "13800000011";
        regular.sex = "男";
        regular.balanceFen = 120 * 100;
        auto other = SeedStore::customer(c, regular, now);

        // The id is kept because the demo customer's orders refer to this address; the second
        // address is only there to fill the list.
        auto home = SeedStore::address(c, cust, "体验用户", acc.customerPhone, "上海市 杨浦区 国定路300号", now);
        SeedStore::address(c, cust, "体验用户", acc.customerPhone, "上海市 黄浦区 南京东路100号", now);
        auto otherHome = SeedStore::address(c, other, "王先生", regular.phone, "上海市 浦东新区 世纪大道88号", now);

        // Coupon kinds: the welcome coupon, a rate coupon, and one that has ended.
        store::NewCoupons welcome;
        welcome.code = acc.welcomeCouponCode;
        welcome.name = "新人礼券";
        // Type 0 carries an amount and a limit in fen, while type 1 below carries a rate instead.
        welcome.type = 0;
        welcome.valueFen = 20 * 100;
        welcome.lmtFen = 100 * 100;
        // The last second of a day: midnight 365 days ahead, less one second. The other two kinds
        // end in the same way.
        welcome.endTime = today + 365 * kDay - 1;
        welcome.validDays = 30;
        auto welcomeId = SeedStore::coupons(c, welcome);
        store::NewCoupons rate;
        rate.code = "888888";
        rate.name = "会员折扣券";
        rate.type = 1;
        // 800 of 1000 leaves four fifths to pay, which the order with the coupon below follows.
        rate.ratePermille = 800;
        rate.endTime = today + 180 * kDay - 1;
        auto rateId = SeedStore::coupons(c, rate);
        store::NewCoupons ended;
        ended.name = "春季特惠券";
        ended.type = 0;
        ended.valueFen = 50 * 100;
        ended.lmtFen = 300 * 100;
        // Already past when it is written, so the list also has a coupon that can't be valid any
        // more.
        ended.endTime = today - 10 * kDay - 1;
        auto endedId = SeedStore::coupons(c, ended);
        // Taken as a customer takes it with its code.
        SeedStore::customerCoupon(c, cust, welcomeId,
                                  store::CouponStore::copyEnd(now, welcome.validDays, welcome.endTime), false, now);
        // Marked as used from the start; its id goes into the finished order below that was paid
        // with the discount.
        auto usedCopy = SeedStore::customerCoupon(c, cust, rateId, std::nullopt, true, now);
        SeedStore::customerCoupon(c, cust, endedId, std::nullopt, false, now);

        // Orders in every state, mostly between the demo customer and the demo technician.
        int n = 0;
        // Builds an order without inserting it, so a caller can still change it first. The state
        // decides which times and payment fields are set, so that they agree with each other. Each
        // call takes the next order number, even if the result were never inserted.
        auto order = [&](std::int64_t customer, std::int64_t tech, std::size_t project, std::size_t option, int state,
                         CivilSeconds start, std::int64_t address, const std::string& name, const std::string& phone,
                         const std::string& addr) {
            store::NewOrder o;
            o.customerId = customer;
            o.technicianId = tech;
            // The same [project][option] gives the id here and the minutes and price below, so the
            // order matches the project it books.
            o.projectId = durationIds[project][option];
            o.addressId = address;
            o.contactName = name;
            o.contactPhone = phone;
            o.addr = addr;
            o.startAt = start;
            o.minutes = durationsOf[project][option].first;
            o.baseFen = durationsOf[project][option].second * 100;
            o.monyFen = o.baseFen;
            o.state = state;
            // A day before the start, but not later than now. An order for 14:00 three days ago
            // was created at 14:00 four days ago, and one starting in two days is created now.
            o.createdAt = std::min(now, start - kDay);
            o.orderNum = orderNumber(o.createdAt, ++n);
            // States -3 and -2 stay without a payment; the others count as paid from the balance
            // at the moment they were created.
            if (state != -3 && state != -2) {
                o.paidBy = "balance";
                o.paidAt = o.createdAt;
            }
            // States 0, 1 and 2 have begun, and of these 1 and 2 are also finished, after exactly
            // the booked minutes. State 2 has 50 yuan added on top.
            if (state == 0 || state == 1 || state == 2) o.startedAt = start;
            if (state == 1 || state == 2) o.finishedAt = start + o.minutes * kMinute;
            if (state == 2) o.addMoneyFen = 50 * 100;
            if (state == -2) o.cancelledAt = o.createdAt + kHour;
            return o;
        };
        const std::int64_t me = techIds[0];
        const std::string addr = "上海市 杨浦区 国定路300号";
        auto ins = [&](store::NewOrder o) { return SeedStore::order(c, o); };

        auto done1 =
            ins(order(cust, me, 0, 1, 1, today - 3 * kDay + 14 * kHour, home, "体验用户", acc.customerPhone, addr));
        // At 17:00, after the 90 minutes from 14:00 have ended at 15:30. The other comments also
        // come after their order's finish.
        SeedStore::comment(c, done1, cust, me, "手法很专业，力度刚好，肩膀轻松多了！", 5, 5, 5,
                           today - 3 * kDay + 17 * kHour);
        auto withCoupon =
            order(cust, me, 1, 0, 1, today - 10 * kDay + 20 * kHour, home, "体验用户", acc.customerPhone, addr);
        // Set before the insert, so that the stored order already has the coupon and the reduced
        // amount.
        withCoupon.customerCouponId = usedCopy;
        // The fifth that the 800 permille rate takes off: of 26800 fen, 5360 are discounted and
        // 21440 remain to pay.
        withCoupon.discountFen = withCoupon.baseFen / 5;
        withCoupon.monyFen = withCoupon.baseFen - withCoupon.discountFen;
        ins(withCoupon);
        auto done3 =
            ins(order(cust, me, 5, 0, 1, today - 40 * kDay + 11 * kHour, home, "体验用户", acc.customerPhone, addr));
        SeedStore::comment(c, done3, cust, me, "很准时，服务态度好。", 4, 4, 5, today - 40 * kDay + 13 * kHour);
        ins(order(cust, me, 2, 0, 2, today - kDay + 19 * kHour, home, "体验用户", acc.customerPhone, addr));
        // Started between 30 and 60 minutes ago, so this 60-minute order is still running at the
        // time of seeding. At 14:47 the start is 14:00 and the end 15:00.
        ins(order(cust, me, 0, 0, 0, halfHourFloor(now) - 30 * kMinute, home, "体验用户", acc.customerPhone, addr));
        ins(order(cust, me, 1, 1, -1, today + kDay + 14 * kHour, home, "体验用户", acc.customerPhone, addr));
        ins(order(cust, me, 3, 0, -3, today + 2 * kDay + 19 * kHour, home, "体验用户", acc.customerPhone, addr));
        ins(order(cust, me, 5, 1, -2, today + 2 * kDay + 11 * kHour, home, "体验用户", acc.customerPhone, addr));
        ins(order(cust, techIds[1], 1, 2, 1, today - 5 * kDay + 15 * kHour, home, "体验用户", acc.customerPhone, addr));

        // The regular customer's finished orders with others, this month and last.
        const std::string otherAddr = "上海市 浦东新区 世纪大道88号";
        // Starts at 1 to pass over the demo technician. Each of the five gets a commented order t
        // days ago and an older one without a comment.
        for (std::size_t t = 1; t < 6; ++t) {
            auto o1 = ins(order(other, techIds[t], t % projectIds.size(), 0, 1,
                                today - static_cast<CivilSeconds>(t) * kDay + 12 * kHour, otherHome, "王先生",
                                regular.phone, otherAddr));
            // The last rating varies with t: 4, 5, 3, 4 and 5 for t from 1 to 5.
            SeedStore::comment(c, o1, other, techIds[t], "不错，下次还约。", 5, 4, static_cast<int>(3 + t % 3),
                               today - static_cast<CivilSeconds>(t) * kDay + 15 * kHour);
            ins(order(other, techIds[t], (t + 2) % projectIds.size(), 0, 1, today - 35 * kDay + 12 * kHour, otherHome,
                      "王先生", regular.phone, otherAddr));
        }
        auto o2 = ins(
            order(other, me, 6, 0, 1, today - 2 * kDay + 21 * kHour, otherHome, "王先生", regular.phone, otherAddr));
        SeedStore::comment(c, o2, other, me, "足浴很舒服，推荐。", 5, 5, 4, today - 2 * kDay + 23 * kHour);

        SeedStore::collectTechnician(c, cust, techIds[1], now);
        SeedStore::collectTechnician(c, cust, me, now);
        SeedStore::collectProject(c, cust, projectIds[0], now);
        SeedStore::collectProject(c, cust, projectIds[3], now);

        // Lessons.
        struct LessonSeed {
            const char* title;
            const char* text;
        };
        const LessonSeed lessons[] = {
            {"办公室肩颈放松五分钟", "久坐办公容易肩颈僵硬。\r每隔一小时起身活动，做做下面的简单动作。"},
            {"秋冬补水护肤指南", "天气干燥时，肌肤更需要细心呵护。\r洁面后三分钟内完成保湿是关键。"},
            {"睡前足浴的好处", "温水泡脚可以促进血液循环，帮助入睡。\r水温以四十度左右为宜。"},
        };
        int lseq = 0;
        for (auto& l : lessons) {
            // The counter goes up here, so the same value names the files and later gives the
            // notice its position.
            std::string key = "n" + std::to_string(++lseq);
            std::string pic = pics.draw("images/notice/" + key + ".jpg", 640, 300, l.title, lseq + 2);
            pics.draw("images/notice/description/" + key + "a.jpg", 600, 400, l.title, lseq + 3);
            // Uses the same ## and @text format as the project descriptions, again with the
            // picture's bare file name.
            SeedStore::notice(c, l.title,
                              std::string("@text") + l.text + "##" + key + "a.jpg##@text坚持练习，效果更佳。", pic,
                              lseq, now);
        }

        // Opening pictures: three guide pages and the splash; home banners, one with a link.
        const char* guideTitles[] = {"Orvessa\n专业美疗师，上门服务", "三种预约方式\n按项目 · 按美疗师 · 随时预约",
                                     "开始体验\n在线支付，订单随时查看"};
        for (int g = 1; g <= 3; ++g)
            SeedStore::picture(
                c, 0, pics.draw("images/picture/guide" + std::to_string(g) + ".jpg", 640, 1136, guideTitles[g - 1], g),
                0, "", g);
        // Told apart from the guide pages by the 1 after its path, and placed fourth, behind the
        // three guides.
        SeedStore::picture(c, 0, pics.draw("images/picture/splash.jpg", 640, 1136, "Orvessa\n居家美疗 · 上门服务", 0),
                           1, "", 4);
        // Banners have 1 where the opening pictures have 0, and their positions start again at 1.
        SeedStore::picture(c, 1, pics.draw("images/picture/banner1.jpg", 640, 300, "冬季焕新\n新客首单立减20元", 1), 0,
                           "https://example.com/sorvia/spring", 1);
        SeedStore::picture(
            c, 1, pics.draw("images/picture/banner2.jpg", 640, 300, "居家SPA\n足不出户，享受专业放松", 4), 0, "", 2);
    });
    return acc;
}

} // namespace orvessa::seed
