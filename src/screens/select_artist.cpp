// The group selection screen, state "select_artist".
#include "screens/screens.h"

namespace murattal {

// One entry per group beyond the first two rests within the list's reach.
std::optional<double> group_list_limit(const Globals& g, const MainApp&) { return (g.max_artist - 2) * kRowPitch; }

}  // namespace murattal
