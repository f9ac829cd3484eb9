// The particle functions, the effects and the particle actions in a running game.
#include <gtest/gtest.h>

#include "particles/Function_Particles.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_Fixture.h"
#include "resources/Action_Class.h"
#include "support/Action_Call.h"

namespace bk {
namespace {

using ParticleFunctions = ParticleGameTest;

using test::Call;

// Each call runs in the started game, and a compile error or wrong argument count shows up as a
// string result, which the test prints as the failure message. The arguments only need to match
// each function's argument count; what the calls do to ids 0 and 1 is not checked.
TEST_F(ParticleFunctions, EveryFunctionCompilesWithItsArgumentCount) {
  StartGame();
  const char* calls[] = {"part_type_create()",
                         "part_type_destroy(0)",
                         "part_type_exists(0)",
                         "part_type_clear(0)",
                         "part_type_shape(0,1)",
                         "part_type_sprite(0,1,1,0,0)",
                         "part_type_size(0,1,1,0,0)",
                         "part_type_scale(0,1,1)",
                         "part_type_life(0,1,2)",
                         "part_type_step(0,1,2)",
                         "part_type_death(0,1,2)",
                         "part_type_speed(0,1,1,0,0)",
                         "part_type_direction(0,1,1,0,0)",
                         "part_type_orientation(0,1,1,0,0,0)",
                         "part_type_gravity(0,1,270)",
                         "part_type_color_mix(0,1,2)",
                         "part_type_color_rgb(0,1,2,3,4,5,6)",
                         "part_type_color_hsv(0,1,2,3,4,5,6)",
                         "part_type_color1(0,1)",
                         "part_type_color2(0,1,2)",
                         "part_type_color3(0,1,2,3)",
                         "part_type_color(0,1,2,3)",
                         "part_type_alpha1(0,1)",
                         "part_type_alpha2(0,1,0)",
                         "part_type_alpha3(0,1,1,0)",
                         "part_type_alpha(0,1,1,0)",
                         "part_type_blend(0,1)",
                         "part_system_create()",
                         "part_system_destroy(0)",
                         "part_system_exists(0)",
                         "part_system_clear(0)",
                         "part_system_draw_order(0,1)",
                         "part_system_depth(0,1)",
                         "part_system_position(0,1,1)",
                         "part_system_automatic_update(0,1)",
                         "part_system_automatic_draw(0,1)",
                         "part_system_update(0)",
                         "part_system_drawit(0)",
                         "part_particles_create(0,1,1,0,1)",
                         "part_particles_create_color(0,1,1,0,1,1)",
                         "part_particles_clear(0)",
                         "part_particles_count(0)",
                         "part_emitter_region(0,0,0,1,0,1,0,0)",
                         "part_emitter_burst(0,0,0,1)",
                         "part_emitter_stream(0,0,0,1)",
                         "part_attractor_position(0,0,1,1)",
                         "part_attractor_force(0,0,1,1,0,0)",
                         "part_destroyer_region(0,0,0,1,0,1,0)",
                         "part_deflector_region(0,0,0,1,0,1)",
                         "part_deflector_kind(0,0,1)",
                         "part_deflector_friction(0,0,1)",
                         "part_changer_region(0,0,0,1,0,1,0)",
                         "part_changer_kind(0,0,1)",
                         "part_changer_types(0,0,0,1)",
                         "effect_create_below(0,1,1,1,255)",
                         "effect_create_above(0,1,1,1,255)",
                         "effect_clear()",
                         "action_partsyst_create(0)",
                         "action_partsyst_destroy()",
                         "action_partsyst_clear()",
                         "action_parttype_create_old(0,1,1,1,0,0)",
                         "action_parttype_create(0,1,-1,1,1,0)",
                         "action_parttype_color(0,0,1,2,1,0)",
                         "action_parttype_life(0,1,2)",
                         "action_parttype_speed(0,1,1,0,0,0)",
                         "action_parttype_gravity(0,1,270)",
                         "action_parttype_secondary(0,0,0,0,0)",
                         "action_partemit_create(0,0,0,1,0,1)",
                         "action_partemit_destroy(0)",
                         "action_partemit_burst(0,0,1)",
                         "action_partemit_stream(0,0,1)",
                         "action_effect(0,1,1,1,255,0)"};
  // The five part kinds share the same five functions, so their names are built here: each create
  // takes the system id, and each destroy, exists and clear takes the system id and then the part
  // id.
  for (const char* k : {"emitter", "attractor", "destroyer", "deflector", "changer"}) {
    // Exec is run a second time only to print the failing result after the expectation.
    for (const std::string& f :
         {std::string("part_") + k + "_create(0)", std::string("part_") + k + "_destroy(0,0)",
          std::string("part_") + k + "_destroy_all(0)", std::string("part_") + k + "_exists(0,0)",
          std::string("part_") + k + "_clear(0,0)"})
      EXPECT_FALSE(Exec(f).IsString()) << f << ": " << Exec(f).ToStdString();
  }
  for (const char* call : calls) {
    const RValue v = Exec(call);
    EXPECT_FALSE(v.IsString()) << call << ": " << v.ToStdString();
  }
}

// Ids are per table: types, systems and each system's emitters count from 0 on their own, and a
// freed id is the next one handed out.
TEST_F(ParticleFunctions, IdsReuseTheLowestFreeSlotAndMissingIdsDoNothing) {
  StartGame();
  // Types 0 and 1 are made, 0 is freed, and the next create fills 0 again rather than going on to
  // 2.
  EXPECT_EQ(Num("return part_type_create()"), 0);
  EXPECT_EQ(Num("return part_type_create()"), 1);
  Exec("part_type_destroy(0)");
  EXPECT_EQ(Num("return part_type_exists(0)"), 0);
  EXPECT_EQ(Num("return part_type_create()"), 0);
  // Systems are numbered apart from types, so the first system is 0 even though types 0 and 1
  // exist.
  EXPECT_EQ(Num("return part_system_create()"), 0);
  // Emitter ids belong to system 0, so they also start at 0.
  EXPECT_EQ(Num("return part_emitter_create(0)"), 0);
  EXPECT_EQ(Num("return part_emitter_create(0)"), 1);
  // Destroying emitter 0 frees only that slot: emitter 1 still exists, and the next create fills
  // 0.
  Exec("part_emitter_destroy(0, 0)");
  EXPECT_EQ(Num("return part_emitter_exists(0, 0)"), 0);
  EXPECT_EQ(Num("return part_emitter_exists(0, 1)"), 1);
  EXPECT_EQ(Num("return part_emitter_create(0)"), 0);
  // destroy_all empties every emitter slot of system 0, including emitter 1.
  Exec("part_emitter_destroy_all(0)");
  EXPECT_EQ(Num("return part_emitter_exists(0, 1)"), 0);
  // Nonexistent systems, types and parts: nothing happens and the answer is 0.
  EXPECT_EQ(Num("part_particles_create(5, 0, 0, 0, 10); return part_particles_count(5)"), 0);
  // System 0 exists but type 9 does not, so nothing is made.
  EXPECT_EQ(Num("part_particles_create(0, 0, 0, 9, 10); return part_particles_count(0)"), 0);
  // There is no system 7; the answer of 0 looks the same as a real first emitter id.
  EXPECT_EQ(Num("return part_emitter_create(7)"), 0);
  // Emitter 42 does not exist, so the burst makes no particles.
  EXPECT_EQ(Num("part_emitter_burst(0, 42, 0, 10); return part_particles_count(0)"), 0);
  // Both ids are outside their tables, so each exists call gives 0 and the sum is 0.
  EXPECT_EQ(Num("return part_type_exists(-1) + part_system_exists(1073741824)"), 0);
  // The reserved types of the effects are not the scripts' to name.
  Exec("effect_create_below(ef_smoke, 0, 0, 1, c_white)");
  // The effect runs first so that its types exist when the script names this id; even so, no
  // particle is made in system 0.
  EXPECT_EQ(Num("part_particles_create(0, 0, 0, 1073741824, 10); return part_particles_count(0)"),
            0);
}

// A system made by a script, with a type, an emitter and a stream, advances once per step
// after the End Step events; with automatic update off it stands still until updated by hand.
TEST_F(ParticleFunctions, SystemsAdvanceEachStepUnlessUpdatedByHand) {
  const int32_t o = AddObject("o");
  // The Create event makes the system, a type living 3 steps, and an emitter streaming 2 particles
  // into the box 0..10 by 0..10.
  AddCode(o, kEvCreate, 0,
          "global.ps = part_system_create(); global.pt = part_type_create(); "
          "part_type_life(global.pt, 3, 3);"
          "global.em = part_emitter_create(global.ps); part_emitter_region(global.ps, global.em, "
          "0, 10, 0, 10, 0, 0);"
          "part_emitter_stream(global.ps, global.em, global.pt, 2);");
  // The End Step log runs before the system's own advance in that step, so it reports the count
  // from the step before.
  AddCode(o, kEvStep, kStepEnd, "show_debug_message(part_particles_count(global.ps))");
  Place(0, o, 0, 0, 100001);
  StartGame();
  // Trace: 0 before the first advance; then 2, 4 and 6 as each advance adds 2; from the fourth log
  // on, 2 particles die and 2 are streamed in each step, so the count holds at 6.
  for (int i = 0; i < 5; ++i) rt->RunStep();
  // Before each step's advance: 0, then 2, 4, 6 and from then on 6 (each lives 3 steps).
  EXPECT_EQ(Output(), "0 2 4 6 6");
  // With automatic update off, the next two steps leave the count at 6.
  Exec("part_system_automatic_update(global.ps, 0)");
  rt->RunStep();
  rt->RunStep();
  EXPECT_EQ(Num("return part_particles_count(global.ps)"), 6);
  // A manual update ages the particles and runs the stream, so the 2 that die are replaced by 2
  // new ones and the count stays 6.
  Exec("part_system_update(global.ps)");
  EXPECT_EQ(Num("return part_particles_count(global.ps)"), 6);
  // Clearing removes the particles but leaves the system, so counting it still works and gives 0.
  Exec("part_particles_clear(global.ps)");
  EXPECT_EQ(Num("return part_particles_count(global.ps)"), 0);
}

// Secondary types by script: the number comes before the type.
TEST_F(ParticleFunctions, StepAndDeathTakeNumberThenType) {
  StartGame();
  // Type a lives 1 step, so the first update kills its single particle and makes 3 of type b in
  // its place. With the arguments swapped, the call would ask for 1 particle of the nonexistent
  // type 3, and nothing would appear.
  Exec(
      "global.a = part_type_create(); global.b = part_type_create(); part_type_life(global.a, 1, "
      "1);"
      "part_type_death(global.a, 3, global.b); global.ps = part_system_create();"
      "part_particles_create(global.ps, 0, 0, global.a, 1); part_system_update(global.ps)");
  // global.ps is system 0 and global.b is type 1, which the script-side tables make directly
  // visible.
  ASSERT_EQ(World().systems[0].particles.size(), 3u);
  EXPECT_EQ(World().systems[0].particles[0].type, 1);
}

// Effects go into the hidden below and above systems and never use a script system id.
TEST_F(ParticleFunctions, EffectsMakeTheirCountsInTheirSystems) {
  AddPlainRoom(320, 240);
  StartGame();
  const struct {
    const char* call;
    bool above;
    size_t count;
  } cases[] = {
      {"effect_create_below(ef_explosion, 50, 60, 1, c_red)", false, 21},
      {"effect_create_above(ef_firework, 50, 60, 0, c_red)", true, 75},
      {"effect_create_above(ef_firework, 50, 60, 1, c_red)", true, 150},
      {"effect_create_above(ef_firework, 50, 60, 2, c_red)", true, 250},
      {"effect_create_above(ef_firework, 50, 60, 7, c_red)", true, 150},
      {"effect_create_below(ef_ring, 50, 60, 1, c_red)", false, 1},
      {"effect_create_below(ef_rain, 50, 60, 1, c_red)", false, 1},
      {"effect_create_below(12, 50, 60, 1, c_red)", false, 0},
      {"effect_create_below(-1, 50, 60, 1, c_red)", false, 0},
  };
  // Each case starts from effect_clear so only that call's particles are counted. Firework sizes
  // 0, 1 and 2 give 75, 150 and 250, while size 7 gives the same as size 1. Kinds 12 and -1 make
  // nothing.
  for (const auto& c : cases) {
    Exec("effect_clear()");
    Exec(c.call);
    // The side the call names must hold the particles, and the other side must be empty.
    const RParticleSystem& s =
        World().hidden[c.above ? CParticles::kEffectsAbove : CParticles::kEffectsBelow];
    const RParticleSystem& other =
        World().hidden[c.above ? CParticles::kEffectsBelow : CParticles::kEffectsAbove];
    EXPECT_EQ(s.particles.size(), c.count) << c.call;
    EXPECT_TRUE(other.particles.empty()) << c.call;
  }
  // Below effects sit at depth 100000 and above effects at -100000.
  EXPECT_EQ(World().hidden[CParticles::kEffectsBelow].depth, 100000);
  EXPECT_EQ(World().hidden[CParticles::kEffectsAbove].depth, -100000);
  // No system of the scripts' was taken.
  EXPECT_EQ(Num("return part_system_create()"), 0);
}

TEST_F(ParticleFunctions, EffectsShapesColoursAndSizeClasses) {
  AddPlainRoom(320, 240);
  StartGame();
  // The expected shape of the last particle for each effect kind 0 to 11, indexed by kind.
  const int shapes[12] = {10, 6, 6, 8, 10, 10, 4, 9, 8, 10, 3, 13};
  double last_size = 0;
  for (int kind = 0; kind < 12; ++kind) {
    // For each kind, size classes 0, 1 and 2 must give a strictly larger size_max each time. The
    // check is skipped at size 0, where last_size still holds the previous kind's value.
    for (int size = 0; size < 3; ++size) {
      Exec("effect_clear(); effect_create_below(" + std::to_string(kind) + ", 100, 100, " +
           std::to_string(size) + ", c_lime)");
      const RParticleSystem& s = World().hidden[CParticles::kEffectsBelow];
      ASSERT_FALSE(s.particles.empty());
      // back() is the last particle the effect made; for several-particle effects, only that one
      // is checked.
      const RParticle& p = s.particles.back();
      const RParticleType* t = World().Type(p.type);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->shape, shapes[kind]) << kind;
      // c_lime is 0x00FF00, and the particle takes that colour.
      EXPECT_EQ(p.color, 0x00FF00) << kind;
      if (size > 0) EXPECT_GT(t->size_max, last_size) << kind << " size " << size;
      last_size = t->size_max;
      // These two kinds place their particle at y = -20, with x anywhere from -20 to the room
      // width plus height, 320 + 240.
      if (kind == 10 || kind == 11) {
        EXPECT_EQ(p.y, -20);  // rain and snow come in from above the room
        EXPECT_GE(p.x, -20);
        EXPECT_LE(p.x, 320 + 240);
      } else {
        EXPECT_EQ(p.x, 100);
      }
    }
  }
  // The explosion's first particle is black whatever colour is passed.
  Exec("effect_clear(); effect_create_below(ef_explosion, 0, 0, 1, c_lime)");
  EXPECT_EQ(World().hidden[CParticles::kEffectsBelow].particles[0].color, 0);  // the black puff
}

TEST_F(ParticleFunctions, EffectParticlesAreClearedWhenARoomIsEnteredButScriptSystemsStay) {
  AddPlainRoom(100, 100);
  AddPlainRoom(100, 100);
  StartGame();
  Exec(
      "effect_create_below(ef_smoke, 1, 1, 1, c_white); effect_create_above(ef_smoke, 1, 1, 1, "
      "c_white);"
      "global.ps = part_system_create(); global.pt = part_type_create();"
      "part_particles_create(global.ps, 0, 0, global.pt, 4); action_partsyst_create(5);"
      "action_parttype_create(0, 1, -1, 1, 1, 0); action_partemit_create(0, 0, 0, 10, 0, 10);"
      "action_partemit_burst(0, 0, 3)");
  // RoomGotoNext only requests the change, and HandlePending carries it out, so the next room is
  // entered before the checks.
  rt->RoomGotoNext();
  rt->HandlePending();
  EXPECT_TRUE(World().hidden[CParticles::kEffectsBelow].particles.empty());
  EXPECT_TRUE(World().hidden[CParticles::kEffectsAbove].particles.empty());
  // The script system keeps all 4 of its particles.
  EXPECT_EQ(Num("return part_particles_count(global.ps)"), 4);
  // The actions' hidden system also survives the room change with its 3 burst particles.
  EXPECT_EQ(World().hidden[CParticles::kActions].particles.size(), 3u);
}

TEST_F(ParticleFunctions, ActionsBuildTypesEmittersAndTheirOwnSystem) {
  AddPlainRoom(200, 200);
  StartGame();
  // The action ids, types 2 and 3 and emitter 1, live in the actions' own tables and system.
  Exec(
      "action_partsyst_create(-50);"
      "action_parttype_create(2, pt_shape_disk, -1, 0.5, 0.5, 0.1);"
      "action_parttype_color(2, 1, c_red, c_blue, 1, 0);"
      "action_parttype_life(2, 4, 4);"
      "action_parttype_speed(2, 3, 3, 90, 90, 0.5);"
      "action_parttype_gravity(2, 0.2, 270);"
      "action_parttype_secondary(2, 0, 0, 3, 2);"
      "action_parttype_create(3, pt_shape_pixel, -1, 1, 1, 0);"
      "action_partemit_create(1, 1, 10, 20, 30, 40);"
      "action_partemit_burst(1, 2, 5);");
  RParticleSystem& s = World().hidden[CParticles::kActions];
  EXPECT_TRUE(s.exists);
  // The depth comes from action_partsyst_create(-50).
  EXPECT_EQ(s.depth, -50);
  ASSERT_EQ(s.particles.size(), 5u);
  const RParticleType* t = World().Type(s.particles[0].type);
  ASSERT_NE(t, nullptr);
  // pt_shape_disk is stored as shape 1.
  EXPECT_EQ(t->shape, 1);
  EXPECT_EQ(t->size_incr, 0.1);
  EXPECT_EQ(t->color_mode, 1);
  // The second colour is c_blue, which is 0xFF0000 in these blue-green-red colour values.
  EXPECT_EQ(t->color_params[1], 0xFF0000);
  // A start alpha of 1 and an end alpha of 0 give a middle alpha2 of 0.5.
  EXPECT_EQ(t->alpha2, 0.5);
  // The action's last speed argument of 0.5 is stored as an increment of -0.5.
  EXPECT_EQ(t->speed_incr, -0.5);
  EXPECT_EQ(t->grav_amount, 0.2);
  // The secondary action sets type 3 as the death type, and type 3 is the pixel shape, stored as
  // 0.
  EXPECT_EQ(World().Type(t->death_type)->shape, 0);
  // Every burst particle lies in the emitter box 10..20 by 30..40 and starts at speed 3.
  for (const RParticle& p : s.particles) {
    EXPECT_TRUE(p.x >= 10 && p.x <= 20 && p.y >= 30 && p.y <= 40);
    EXPECT_EQ(p.speed, 3);
  }
  // The scripts' own ids are untouched.
  EXPECT_EQ(Num("return part_type_exists(2) + part_system_exists(0)"), 0);
  // Streaming 2 per step on top of the 5 burst particles gives 7 after one step.
  Exec("action_partemit_stream(1, 2, 2)");
  rt->RunStep();
  EXPECT_EQ(s.particles.size(), 7u);
  // After four more steps, the five life-4 burst particles have died, leaving at least their 10
  // death particles plus the stream.
  for (int i = 0; i < 4; ++i) rt->RunStep();
  // The first five died after four steps, two death particles each.
  EXPECT_GE(s.particles.size(), 10u);
  // With the emitter destroyed and the system cleared, a following step makes nothing new.
  Exec("action_partemit_destroy(1); action_partsyst_clear()");
  EXPECT_TRUE(s.particles.empty());
  rt->RunStep();
  EXPECT_TRUE(s.particles.empty());
  Exec("action_partsyst_destroy()");
  // Destroying the actions' system clears its exists flag.
  EXPECT_FALSE(s.exists);
}

// Relative actions add the instance's position.
TEST_F(ParticleFunctions, RelativeEffectActionIsPlacedAtTheInstance) {
  AddPlainRoom(200, 200);
  const int32_t o = AddObject("o");
  // The arguments are effect kind 4 at (5, 6), size 1, colour 255, and a last argument of 1. The
  // particle is checked in the above system.
  CAction a = Call("action_effect", {"4", "5", "6", "1", "255", "1"});
  a.use_relative = true;
  a.relative = true;
  AddAction(o, kEvCreate, 0, a);
  Place(1, o, 40, 50, 100001);
  StartGame();
  const RParticleSystem& s = World().hidden[CParticles::kEffectsAbove];
  ASSERT_EQ(s.particles.size(), 1u);
  // Relative placement adds the instance's (40, 50) to (5, 6), giving (45, 56).
  EXPECT_EQ(s.particles[0].x, 45);
  EXPECT_EQ(s.particles[0].y, 56);
}

}  // namespace
}  // namespace bk
