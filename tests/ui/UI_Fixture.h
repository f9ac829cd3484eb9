// A headless runtime with the user-interface family registered; its registry lies in the
// test's own folder. Answers are handed to the next dialogs as an input script would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/Runtime_Fixture.h"
#include "ui/UI_Family.h"

namespace bk {

class UITest : public RuntimeTest {
 protected:
  ~UITest() override {
    family.reset();
    rt.reset();
  }

  CRuntime& MakeUI(int32_t game_id = 7) {
    game.game_id = game_id;
    family.reset();
    Make();
    family = std::make_unique<CDialogFamily>(
        *rt, false, std::make_unique<platform::CRegistry>(folder / "registry"));
    family->Register(*state);
    rt->AddFamily(family.get());
    return *rt;
  }

  void Answer(const std::string& text) {
    RInputEvent e = Ev(RInputEvent::kAnswer);
    e.text = text;
    rt->ApplyInputEvent(e);
  }
  double Real(const std::string& code) { return Exec(code).Real(); }
  std::string Text(const std::string& code) { return Exec(code).ToStdString(); }

  std::unique_ptr<CDialogFamily> family;
};

}  // namespace bk
