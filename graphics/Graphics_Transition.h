// Transitions between two rooms. When a room is left, its last frame is drawn into one
// surface and the new room's first frame into a second; playing the transition then shows
// a short sequence of frames that goes from the old picture to the new one. Kinds 1 to 21
// are built in; games define their own kinds with a script that draws one frame from the
// two surfaces and the fraction of the way done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bk {

class CGraphics;

constexpr int kBuiltinTransitions = 21;
constexpr int kMaxTransitionKind = 1000000;  // user kinds lie in 1 .. this - 1

// A kind defined by the game: the function that draws it and the name it was given.
struct RUserTransition {
  int32_t code = -1;  // function index; -1 undefined
  std::string name;
};

// Draws one frame of built-in kind `kind` (0 draws nothing) onto the current target of
// size w × h, from the surfaces `old_surface` and `new_surface`, a fraction t (0..1) of the
// way; `steps` is the number of steps the whole transition takes (the interlaced kinds
// use twice as many bands).
void draw_transition(CGraphics& graphics, int kind, int old_surface, int new_surface, int w, int h,
                     double t, int steps);

// Waits for the next vertical blank of the display; a headless display never waits.
void wait_vertical_blank(CGraphics& graphics);

class CTransitions {
 public:
  // What playing needs from the game: drawing the leaving room's frame, running a
  // user-defined kind (false when running failed) and reporting an error.
  struct RHooks {
    std::function<void()> draw_frame;
    std::function<bool(int32_t code, int old_surface, int new_surface, int w, int h, double t)>
        run_user;
    std::function<void(const std::string&)> report_error;
  };

  // A user kind: 1 <= kind < 1000000 and a function index >= 0; false otherwise.
  bool transition_define(int kind, int32_t code, const std::string& name);
  // A built-in kind (1 to 21) or a defined user kind.
  bool transition_exists(int kind) const;
  const RUserTransition* user(int kind) const;

  // Takes the picture of the room being left: the frame drawn by `hooks.draw_frame` lands in
  // the old surface, and the new surface becomes the target for the next room's first frame.
  // Without graphics, or for a kind that does not exist, nothing is prepared. False when no
  // transition is prepared.
  bool prepare_transition(CGraphics* graphics, int kind, const RHooks& hooks);
  // Shows the prepared transition in steps + 1 frames, each presented, and frees its
  // surfaces. False, doing nothing, when no transition is prepared: the caller presents the
  // frame it drew.
  bool play_transition(CGraphics* graphics, int steps, const RHooks& hooks);
  // Forgets a prepared transition: the screen becomes the target again, the surfaces go.
  void drop(CGraphics* graphics);

  bool prepared() const { return old_surface_ >= 0; }
  int kind() const { return kind_; }
  int old_surface() const { return old_surface_; }
  int new_surface() const { return new_surface_; }

 private:
  int kind_ = 0;
  int old_surface_ = -1, new_surface_ = -1;
  std::vector<RUserTransition> user_;
};

}  // namespace bk
