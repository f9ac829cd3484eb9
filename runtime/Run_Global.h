// Game-wide run-time state: the event codes, the pending room change, the event being
// performed, score, lives, health and the caption.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bk {

// pending_room codes besides a room index.
enum : int32_t {
  kPendingNone = -1,
  kPendingEnd = -100,
  kPendingRestart = -200,
  kPendingLoad = -300,
  kPendingErrorEnd = -400,
};

// Event types and the other-event numbers the runtime performs itself.
enum : int32_t {
  kEvCreate = 0,
  kEvDestroy = 1,
  kEvAlarm = 2,
  kEvStep = 3,
  kEvCollision = 4,
  kEvKeyboard = 5,
  kEvMouse = 6,
  kEvOther = 7,
  kEvDraw = 8,
  kEvKeyPress = 9,
  kEvKeyRelease = 10,
  kEvTrigger = 11,
  kEvTimeLine = 100000,
};
enum : int32_t { kStepNormal = 0, kStepBegin = 1, kStepEnd = 2 };
enum : int32_t {
  kOtherOutside = 0,
  kOtherBoundary = 1,
  kOtherGameStart = 2,
  kOtherGameEnd = 3,
  kOtherRoomStart = 4,
  kOtherRoomEnd = 5,
  kOtherNoMoreLives = 6,
  kOtherAnimationEnd = 7,
  kOtherEndOfPath = 8,
  kOtherNoMoreHealth = 9,
  kOtherUser0 = 10,
  kOtherCloseButton = 30,
  kOtherOutsideView0 = 40,
  kOtherBoundaryView0 = 50,
};

// The event being performed: its type, number, the object (or time line) it belongs to and
// the action that runs, with the relative flag of that action's arguments.
struct REventContext {
  int32_t type = -1, number = 0, object = -1, action = 0;
  bool argument_relative = false;
};

struct RRunGlobals {
  int32_t room = -1;
  int32_t pending_room = kPendingNone;
  int32_t fps = 0;
  int32_t cursor_image = 0;
  int32_t cursor_sprite = -1;
  int32_t score = 0;
  int32_t lives = -1;
  double health = 100;
  bool show_score = true, show_lives = false, show_health = false;
  bool score_shown_explicitly = false;
  std::string caption_score = "Score: ", caption_lives = "Lives: ", caption_health = "Health: ";
  bool automatic_draw = true;
  int32_t transition_kind = 0, transition_steps = 80;
  int32_t last_instance_id = 100000;
  int32_t view_current = 0;
  std::string load_file_name;
};

}  // namespace bk
