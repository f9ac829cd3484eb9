// Conversion and string functions.
#pragma once

#include <string>

#include "script/Script_State.h"

namespace bk {

void RegisterStringFunctions(ScriptState& state);

// The text `string` gives for a value (whole numbers as integers, else 2 decimals).
std::string ValueToString(const RValue& value);
// `real` of a string: false when the trimmed text is not a number.
bool StringToReal(std::string_view text, double& out);

}  // namespace bk
