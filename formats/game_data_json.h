// A game data table as JSON text: tables as objects in stored order, lists (and tables whose keys
// repeat) as arrays of one-key objects, floats always with a decimal point or exponent and as
// the shortest decimal that reads back as the same 32-bit float, so that floats and integers stay
// apart. Non-finite floats, which JSON cannot hold, become the strings "nan", "inf" and "-inf";
// values marked as having no data become null.
#pragma once

#include <string>

#include "formats/game_data.h"

namespace formats {

// Indented by `indent` spaces a level; -1 for one line.
std::string game_data_json(const game_data_value& root, int indent = 2);

} // namespace formats
