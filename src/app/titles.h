// The shaping of the interface titles when the main scene is created; the
// texts are build constants.
#pragma once

#include "state/titles.h"

namespace murattal {

// The titles without the three about texts, `playlist_todelete` filled from the
// playlist titles; the about texts come later in the main scene's creation.
Titles shape_interface_titles();
void shape_about_texts(Titles& t);

}  // namespace murattal
