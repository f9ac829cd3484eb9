#!/usr/bin/env bash
# End-to-end checks of the programs: packing, playing a bare and an embedded game, the exit
# statuses and messages of bad input, and the dump-and-pack round trip.
set -u
build=$1
source_dir=$2
source "$source_dir/tests/cli/lib/cli_common.sh"

"$build/bkpack" "$source_dir/examples/minimal" -o "$work/game.bin" --bare --seed 7 > /dev/null
check "bkpack writes a bare game" 0 $?
"$build/bkrun" --headless --frames 3 "$work/game.bin" > /dev/null 2> "$work/err"
check "a bare game plays headless" 0 $?

# 30 steps at 30 steps a second are 30 × 33333 microseconds: 44099 stereo 16-bit frames.
"$build/bkrun" --headless --frames 30 --audio-out "$work/run.wav" "$work/game.bin" > /dev/null 2>&1
check "a headless run captures its sound" 0 $?
check "the capture covers the run's virtual time" 176440 "$(stat -c %s "$work/run.wav" 2>/dev/null)"

"$build/bkpack" "$source_dir/examples/minimal" -o "$work/game.exe" --embed "$build/bkrun" > /dev/null
check "bkpack embeds the runner" 0 $?
(cd "$work" && ./game.exe --headless --frames 3 > /dev/null 2>&1)
check "an embedded game plays on its own" 0 $?

head -c 3000 /dev/urandom > "$work/noise.bin"
"$build/bkrun" --headless "$work/noise.bin" > /dev/null 2> "$work/err"
check "random bytes fail the start-up" 2 $?
check "with the message" "Error: Not a valid game file." "$(tail -1 "$work/err")"

"$build/bkrun" --headless "$work/missing.bin" > /dev/null 2> "$work/err"
check "a missing game fails the start-up" 2 $?
check "with the message" "Error: Cannot read the game file." "$(tail -1 "$work/err")"

"$build/bkrun" --no-such-option > /dev/null 2>&1
check "a bad command line" 64 $?

"$build/bkdump" "$work/game.bin" -o "$work/project" > /dev/null
check "bkdump writes a project" 0 $?
"$build/bkpack" "$work/project" -o "$work/again.bin" --bare --seed 7 > /dev/null
check "the dumped project packs" 0 $?
cmp -s "$work/game.bin" "$work/again.bin"
check "dump then pack with the same seed gives the same bytes" 0 $?
"$build/bkdump" "$work/game.bin" | grep -q "room0"
check "the listing names the room" 0 $?

cli_finish
