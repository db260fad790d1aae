// The three playlist screens: recently played, most played and my list.
#include "screens/screens.h"

namespace murattal {

std::optional<double> history_limit(const Globals&, const MainApp& m) { return m.history_length * kRowPitch; }
std::optional<double> moreplay_limit(const Globals&, const MainApp& m) { return m.moreplay_length * kRowPitch; }
std::optional<double> mylist_limit(const Globals&, const MainApp& m) { return m.mylist_length * kRowPitch; }

}  // namespace murattal
