#include "runtime/Run_Native.h"

#include <string>

namespace bk {

void CallNative(const platform::CNativeCall& call, const RValue* args, RValue& result) {
  platform::RNativeArg native[platform::kMaxNativeArguments];
  std::string texts[platform::kMaxNativeArguments];
  const int n = call.ArgumentCount();
  for (int i = 0; i < n; ++i) {
    if (call.ArgumentType(i) == platform::NativeType::kString) {
      // A copy ends with a zero even when the value's bytes are shared and unterminated.
      texts[i] = args[i].ToStdString();
      native[i].text = texts[i].c_str();
    } else {
      native[i].real = args[i].Real();
    }
  }
  double real = 0;
  std::string text;
  call.Call(native, real, text);
  if (call.ResultType() == platform::NativeType::kString)
    result.SetString(text);
  else
    result.SetReal(real);
}

}  // namespace bk
