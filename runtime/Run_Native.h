// Calls into native libraries with script values: real arguments pass as doubles, string
// arguments as their bytes up to the first zero (valid during the call), and a string
// result is copied at once. Shared by external_call and the extension packages' library
// functions.
#pragma once

#include "platform/Platform_Library.h"
#include "script/Script_State.h"

namespace bk {

// Calls `call` with the first call.ArgumentCount() values of args.
void CallNative(const platform::CNativeCall& call, const RValue* args, RValue& result);

}  // namespace bk
