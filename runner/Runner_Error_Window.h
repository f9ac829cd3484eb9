// The error window of windowed mode: shows the accumulated error text until the player
// ignores the error (offered for non-fatal errors only) or aborts; Copy puts the text on the
// clipboard and Clear empties it, and the window stays up after either.
#pragma once

#include <string>

#include "script/Script_State.h"

namespace bk {

class CErrorWindow final : public IErrorWindow {
 public:
  explicit CErrorWindow(std::string caption) : caption_(std::move(caption)) {}
  Choice Show(std::string& message_area, bool fatal) override;

 private:
  std::string caption_;
};

}  // namespace bk
