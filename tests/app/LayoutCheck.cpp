/*
 * Walks the whole stage twice to report what a person would find cut off or covered. The first
 * walk numbers the objects in drawing order and gathers the shell's layers; the second needs both,
 * so the order of the walks matters. In the second, a text is measured against its own box
 * wherever it stands, while a control is tested only inside the given page. Whatever is hidden or
 * has no visible area is skipped.
 */
#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "app/client/Cmain.h"
#include "display/Sprite.h"
#include "display/TextField.h"

namespace apptest {

namespace {

using display::DisplayObject;

// A line's extent includes the space below its glyphs: a box may end inside that space (a fifth
// of the line) without cutting anything a person reads.
constexpr double LINE_ROOM = 0.2;
// Least overflow allowed in either direction. For height the larger of this and the line room
// counts, so the fifth of a line takes over once lines are higher than 7.5.
constexpr double SLACK = 1.5;

// The topmost object has no parent and is left out. An unnamed step becomes "?", so the depth
// still shows: "a" in an unnamed sprite below the root gives "?.a".
std::string pathOf(const DisplayObject& o) {
    std::string path;
    for (const DisplayObject* p = &o; p && p->parent(); p = p->parent()) {
        const std::string part = p->name.empty() ? std::string("?") : p->name;
        path = path.empty() ? part : part + "." + path;
    }
    return path;
}

// One hidden or fully transparent ancestor is enough to hide the object.
bool seen(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->visible || p->alpha <= 0) return false;
    return true;
}

bool isControl(const std::string& name) {
    return name.rfind("btn", 0) == 0 || (name.size() > 3 && name.compare(name.size() - 3, 3, "Btn") == 0);
}

// An object counts as inside itself.
bool inside(const DisplayObject& o, const DisplayObject& ancestor) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// Visits a parent before its children and the children in list order, which is what lets the
// visiting number stand for the drawing order.
template <class Fn>
void walk(const DisplayObject& o, const Fn& fn) {
    fn(o);
    if (auto* s = dynamic_cast<const display::Sprite*>(&o))
        for (const auto& c : s->children()) walk(*c, fn);
}

// Line breaks are spelled out so that a fault stays on one line.
std::string shown(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

} // namespace

std::vector<std::string> layoutFaults(support::Harness& h, const DisplayObject& page) {
    std::vector<std::string> faults;
    auto& driver = h.driver();

    // The shell's layers, with their place in the drawing order: only what is drawn after a
    // control covers it.
    std::map<const DisplayObject*, int> order;
    std::vector<const DisplayObject*> layers;
    walk(h.stage(), [&](const DisplayObject& o) {
        order[&o] = static_cast<int>(order.size());
        if ((&o == app::Cmain::myBtns.get() || o.name == "titleBar") && !inside(o, page)) layers.push_back(&o);
    });

    walk(h.stage(), [&](const DisplayObject& o) {
        if (!seen(o) || !driver.visibleArea(o)) return;
        if (auto* t = dynamic_cast<const display::TextField*>(&o)) {
            if (t->displayText().empty()) return;
            std::ostringstream why;
            const double line = t->textHeight() / std::max(1, t->numLines());
            if (t->textHeight() > t->boxHeight() + std::max(SLACK, LINE_ROOM * line))
                why << t->numLines() << " lines need " << std::lround(t->textHeight()) << " of a box "
                    << std::lround(t->boxHeight()) << " high";
            else if (!t->isInput() && !t->wordWrap() && t->textWidth() > t->boxWidth() + SLACK)
                why << "the line needs " << std::lround(t->textWidth()) << " of a box " << std::lround(t->boxWidth())
                    << " wide";
            if (!why.str().empty()) faults.push_back(pathOf(o) + " \"" + shown(t->text()) + "\": " + why.str());
            return;
        }
        if (!isControl(o.name) || !inside(o, page)) return;
        const auto area = driver.visibleArea(o);
        const auto centre = area->center();
        for (const DisplayObject* layer : layers) {
            // A control that belongs to the layer moves with it and cannot be covered by it.
            if (inside(o, *layer) || !seen(*layer) || order[layer] < order[&o]) continue;
            const auto over = driver.visibleArea(*layer);
            if (over && over->contains(centre))
                faults.push_back(pathOf(o) + ": its centre lies under " + pathOf(*layer));
        }
    });
    return faults;
}

} // namespace apptest
