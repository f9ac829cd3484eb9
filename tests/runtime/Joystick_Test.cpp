// Joysticks of a windowed run reach the joystick events and the recording.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/Runtime_Fixture.h"

namespace bk {
namespace {

class StickFront : public IGameFrontEnd {
 public:
  RJoystickState stick;
  RJoystickState Joystick(int id) override { return id == 1 ? stick : RJoystickState{}; }
};

TEST_F(RuntimeTest, WindowJoystickDrivesEventsAndIsRecorded) {
  const int32_t o = AddObject("pad");
  AddCode(o, kEvMouse, 16, "show_debug_message(\"left \" + string(step))");
  AddCode(o, kEvMouse, 21, "show_debug_message(\"button1 \" + string(step))");
  AddCode(o, kEvStep, 0, "step += 1");
  AddCode(o, kEvCreate, 0, "step = 1");
  Place(0, o, 0, 0, 100001);
  const std::filesystem::path record = folder / "joystick_record.txt";
  Make(3);
  rt->input.recorder.path = record.string();
  StickFront front;
  front.stick.exists = true;
  front.stick.x = 0;
  front.stick.button_bits = 1;
  int32_t steps = 0;
  rt->after_phase = [&](const char* phase) {
    // From the second step on the stick is back in the centre with no button down.
    if (std::string(phase) == "draw" && ++steps == 1) {
      front.stick.x = 32767;
      front.stick.button_bits = 0;
    }
  };
  rt->SetFrontEnd(&front);
  EXPECT_EQ(rt->RunGame(), 0);
  EXPECT_EQ(Output(), "left 1 button1 1");
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1 joy 1 0 32767 1\n2 joy 1 32767 32767 0\n");
  std::filesystem::remove(record);
}

}  // namespace
}  // namespace bk
