#pragma once
// The layout check: what a person would see cut or hidden on the screen as it stands.

#include <string>
#include <vector>

#include "Harness.h"

namespace apptest {

/// The faults on the screen, each naming the object by its path of instance names:
/// - a visible text whose laid-out lines do not fit its box (taller, or wider on one line);
/// - a control (`btn…`, `…Btn`) of `page` that lies on the screen with its centre under one of
///   the shell's own layers (its tab bar, title bars that are not the page's). A sheet the page
///   opened over itself is meant to cover it and is not counted.
std::vector<std::string> layoutFaults(support::Harness& h, const display::DisplayObject& page);

} // namespace apptest
