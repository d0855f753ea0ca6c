// The settings block as this executable was loaded with it.
#pragma once

#include <array>
#include <string>

#include "app/config_layout.h"

namespace travlex {

std::string ConfigBlockImage();

}  // namespace travlex
