#!/usr/bin/env bash
# Two runner processes play a small game together on 127.0.0.1: one hosts a session, the
# other finds and joins it; they exchange messages and shared data and each prints what it
# received. The discovery port is chosen per run (BKRUN_NET_PORT), so tests running side by
# side do not meet each other; every run is bounded in steps (--frames) and in time.
set -u
build=$1
source_dir=$2
source "$source_dir/tests/cli/lib/cli_common.sh"

# A discovery port free on this machine now, spread by process.
port=0
for try in $(seq 0 49); do
  candidate=$((30000 + ($$ * 131 + try * 7919) % 10000))
  if ! ss -Huln "sport = :$candidate" 2>/dev/null | grep -q .; then
    port=$candidate
    break
  fi
done
[ "$port" -ne 0 ] || { echo "no free port"; exit 1; }

# The game: one instance whose role is its first parameter ("host" or "join"), given after
# the game on the command line.
mkdir -p "$work/duel/objects"
cat > "$work/duel/project.json" <<'EOF'
{
  "game_id": 4242,
  "game_guid": "0123456789abcdef0123456789abcdef",
  "settings": {},
  "objects": [{"name": "obj_net", "events": [
    {"type": 0, "number": 0, "actions": [{"execute_code": {"file": "objects/create.bks"}}]},
    {"type": 3, "number": 0, "actions": [{"execute_code": {"file": "objects/step.bks"}}]}]}],
  "rooms": [{"name": "room0", "width": 32, "height": 32, "speed": 30,
             "instances": [{"x": 0, "y": 0, "object": "obj_net"}]}],
  "room_order": [0]
}
EOF
cat > "$work/duel/objects/create.bks" <<'EOF'
role = parameter_string(1);
said = false;
got = 0;
finds = 0;
mplay_data_mode(1);
if (!mplay_init_tcpip("127.0.0.1")) {
  show_debug_message(role + ": no connection");
  game_end();
} else if (role == "host") {
  if (mplay_session_create("duel", 2, "hoster")) show_debug_message("host: session created")
  else { show_debug_message("host: no session"); game_end(); }
}
EOF
cat > "$work/duel/objects/step.bks" <<'EOF'
// The joiner searches (each search waits up to a second) until it finds the session.
if (role == "join" && mplay_session_status() == 0) {
  finds += 1;
  if (finds > 20) { show_debug_message("join: no session found"); game_end(); exit; }
  if (mplay_session_find() > 0 && mplay_session_join(0, "joiner"))
    show_debug_message("join: joined " + mplay_session_name(0));
}
if (mplay_session_status() == 0) exit;
// Once both players are in, each says three things to the other, the joiner by name.
if (!said && mplay_player_find() == 2) {
  said = true;
  show_debug_message(role + ": players " + mplay_player_name(0) + ", " + mplay_player_name(1));
  var i;
  if (role == "host") {
    mplay_message_send_guaranteed(0, 1, "welcome");
    mplay_message_send_guaranteed(0, 2, 2.5);
    mplay_message_send_guaranteed(0, 3, "three");
  } else {
    mplay_data_write(5, "written by the joiner");
    for (i = 1; i <= 3; i += 1) mplay_message_send_guaranteed("hoster", i, i * 10);
  }
}
// Names are looked up while the sender is still there: each side waits for the other's
// last word before it leaves. The joiner says "done" once it has the host's three; the
// host answers "bye" once it has the joiner's three and "done", and leaves.
while (mplay_message_receive(0)) {
  got += 1;
  if (role == "join" && mplay_message_id() == 99) {
    show_debug_message("join: got bye");
    game_end();
  } else {
    show_debug_message(role + ": got " + string(mplay_message_id()) + " = " +
                       string(mplay_message_value()) + " from " + mplay_message_name());
  }
  if (role == "host" && got == 4) {
    show_debug_message("host: data 5 = " + string(mplay_data_read(5)));
    mplay_message_send_guaranteed(0, 99, "bye");
    game_end();
  }
  if (role == "join" && got == 3) mplay_message_send_guaranteed(0, 99, "done");
}
EOF

"$build/bkpack" "$work/duel" -o "$work/duel.bin" --bare > /dev/null
check "bkpack builds the game" 0 $?

export BKRUN_NET_PORT=$port
timeout 60 "$build/bkrun" --headless --frames 30000 "$work/duel.bin" host \
  > "$work/host.out" 2> "$work/host.err" &
host_pid=$!
timeout 60 "$build/bkrun" --headless --frames 30000 "$work/duel.bin" join \
  > "$work/join.out" 2> "$work/join.err" &
join_pid=$!
wait $host_pid
host_status=$?
wait $join_pid
join_status=$?

check "the host ends by itself" 0 $host_status
check "the joiner ends by itself" 0 $join_status
check "the host's output" "host: session created
host: players hoster, joiner
host: got 1 = 10 from joiner
host: got 2 = 20 from joiner
host: got 3 = 30 from joiner
host: got 99 = done from joiner
host: data 5 = written by the joiner" "$(cat "$work/host.out")"
check "the joiner's output" "join: joined duel
join: players hoster, joiner
join: got 1 = welcome from hoster
join: got 2 = 2.50 from hoster
join: got 3 = three from hoster
join: got bye" "$(cat "$work/join.out")"
check "no errors" "" "$(cat "$work/host.err" "$work/join.err")"

cli_finish
