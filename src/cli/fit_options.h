#pragma once

#include <optional>
#include <string>

#include "imaging/draw/square_fit.h"

// The fit options that `square` and `batch` share:
//   --fit stretch|crop|pad
//   --focus centre|attention|X,Y   (X and Y fractions of the width and height, 0 to 1)
//   --background white|black|transparent|blur|RRGGBB|#RRGGBB

// Whether name is one of them; each takes a value.
bool isFitOption(const std::string& name);

// Sets the fit option name from its value; the reason when the value cannot
// be used.
std::optional<std::string> setFitOption(FitChoice& choice, const std::string& name, const std::string& value);

// RRGGBB in hexadecimal, with or without a leading '#', or white or black,
// as 0x00BBGGRR.
std::optional<std::uint32_t> colourNamed(const std::string& text);
