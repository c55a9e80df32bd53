#!/usr/bin/env bash
# Four real clients, each in its own X window on its own Xvfb server, against a real zuv-api
# and zuv-sessiond on 127.0.0.1. They meet in a friends' room (the first creates it, the others
# join by the code its screen shows) or through random matchmaking (all four press Find Players
# at once), then play one whole round by real clicks. Every client reports where its buttons
# and playable cards are (ZUV_TEST_TARGETS); the script clicks there with xdotool, always a
# card the rules allow for the seat whose turn it is (and once an off-suit card, which must be
# refused), and checks that each trick goes to the winner the rules name, that the round's
# token change follows the token rule, and that the four logs agree on every play, every trick
# winner and every token count. Screenshots of the four windows at the first trick land in the
# output folder.
#   four-players-e2e.sh friends|matchmaking BIN_DIR OUT_DIR      (exit 77: skipped)
set -uo pipefail

mode=${1:?friends or matchmaking}
bin=${2:?bin dir}
out=${3:?output dir}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=Tests/E2E/e2e-lib.sh
source "$here/e2e-lib.sh"
[[ $mode == friends || $mode == matchmaking ]] || { echo "usage: $0 friends|matchmaking BIN_DIR OUT_DIR" >&2; exit 2; }
e2e_require "$bin" "Xvfb xdotool import convert" "zuv zuv-api zuv-sessiond zuv-e2e-register"

rm -rf "$out"
mkdir -p "$out"
exec > >(tee "$out/run.txt") 2>&1
started_us=${EPOCHREALTIME/./}

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait "${pids[@]}" 2>/dev/null  # not the log's tee, which ends with this script's output
}
trap cleanup EXIT

players=(0 1 2 3)
declare -a dir disp wx wy client
declare -A seat_of player_at

fail() {
  local p
  echo "FAILED: $*" >&2
  for p in "${players[@]}"; do
    [[ -n ${disp[$p]:-} ]] && import -display "${disp[$p]}" -window root "$out/failure-p$p.png" 2>/dev/null
    echo "--- player $p: last lines of its log ---" >&2
    tail -n 12 "$(log_of "$p")" >&2 2>/dev/null
  done
  exit 1
}
log_of() { echo "${dir[$1]}/data/client.log"; }
report_of() { echo "${dir[$1]}/targets.tsv"; }
elapsed() { echo $(((${EPOCHREALTIME/./} - started_us) / 1000000)); }

# Runs CMD... until it succeeds, every 50 ms, for at most LIMIT seconds; fails the run otherwise.
#   wait_until LIMIT WHAT CMD...
wait_until() {
  local limit=$1 what=$2
  shift 2
  local deadline=$((${EPOCHREALTIME/./} + limit * 1000000))
  until "$@" >/dev/null; do
    ((${EPOCHREALTIME/./} < deadline)) || fail "$what (waited ${limit}s)"
    clients_alive
    sleep 0.05
  done
}
clients_alive() {
  local p
  for p in "${!client[@]}"; do kill -0 "${client[p]}" 2>/dev/null || fail "player $p's client exited"; done
}

# What a client's report shows (tab-separated; see Apps/zuv/ClickTargetReport.h).
button_at() {  # PLAYER PATH-SUFFIX -> "X Y"
  awk -F'\t' -v s="$2" '$1 == "button" && substr($4, length($4) - length(s) + 1) == s { print $2, $3; f = 1; exit }
                        END { exit !f }' "$(report_of "$1")" 2>/dev/null
}
text_of() {  # PLAYER PATH-SUFFIX -> the label's text
  awk -F'\t' -v s="$2" '$1 == "text" && substr($2, length($2) - length(s) + 1) == s { print $3; f = 1; exit }
                        END { exit !f }' "$(report_of "$1")" 2>/dev/null
}
text_matches() { [[ $(text_of "$1" "$2") =~ $3 ]]; }
scene_is() { grep -qxF "scene	$2" "$(report_of "$1")" 2>/dev/null; }
has_button() { button_at "$1" "$2" >/dev/null; }
has_focus() { awk -F'\t' -v s="$2" '$1 == "focus" && substr($2, length($2) - length(s) + 1) == s { f = 1 } END { exit !f }' "$(report_of "$1")" 2>/dev/null; }
hand_of() { awk -F'\t' '$1 == "card" { print $4, $5 }' "$(report_of "$1")" 2>/dev/null; }
hand_size_is() { [[ $(hand_of "$1" | wc -l) -eq $2 ]]; }
card_line() { awk -F'\t' -v c="$2" '$1 == "card" && $4 == c { print $2, $3, $6; f = 1; exit } END { exit !f }' "$(report_of "$1")" 2>/dev/null; }
table_cards() { awk -F'\t' '$1 == "table"' "$(report_of "$1")" 2>/dev/null; }
ends_line() { grep -qE -- "$2\$" "$(log_of "$1")" 2>/dev/null; }  # PLAYER REGEX: a log line ends so
count_logged() { grep -cF -- "$2" "$(log_of "$1")" 2>/dev/null; }
all_logged_times() {  # TEXT N: every log holds TEXT at least N times
  local p
  for p in "${players[@]}"; do (($(count_logged "$p" "$1") >= $2)) || return 1; done
}

click() {  # PLAYER X Y
  DISPLAY=${disp[$1]} xdotool mousemove $((wx[$1] + $2)) $((wy[$1] + $3)) click 1
}
press() {  # PLAYER PATH-SUFFIX [LIMIT]: waits for the button to be pressable, then clicks it
  wait_until "${3:-10}" "player $1 shows no $2" has_button "$1" "$2"
  local at
  at=$(button_at "$1" "$2")
  # shellcheck disable=SC2086
  click "$1" $at
}
shoot() {  # PLAYER FILE
  import -display "${disp[$1]}" -window root -crop "${ww}x${wh}+${wx[$1]}+${wy[$1]}" +repage "$2" 2>/dev/null
}

# The services, four registered players and their configuration.
e2e_start_service "$bin/zuv-api" "$out" --db "$out/api.sqlite" || exit 1
pids+=("$e2e_pid")
api=$e2e_address
e2e_start_service "$bin/zuv-sessiond" "$out" || exit 1
pids+=("$e2e_pid")
config="$out/config.json"
e2e_write_config "$config" "$api" "$e2e_address"
for p in "${players[@]}"; do
  dir[p]="$out/p$p"
  mkdir -p "${dir[p]}/data"
  "$bin/zuv-e2e-register" "$api" "${dir[p]}/data" "E2E Player $p" "077123450$p" || fail "player $p could not register"
done

# One X server and one client per player.
for p in "${players[@]}"; do
  Xvfb -displayfd 3 -screen 0 480x840x24 -nolisten tcp 3>"${dir[p]}/display" 2>"${dir[p]}/xvfb.log" &
  pids+=($!)
done
for p in "${players[@]}"; do
  wait_until 10 "Xvfb for player $p did not start" test -s "${dir[p]}/display"
  disp[p]=":$(head -n 1 "${dir[p]}/display")"
  DISPLAY=${disp[p]} SDL_AUDIODRIVER=dummy ZUV_LOG_QUIET=1 ZUV_TEST_TARGETS="$(report_of "$p")" \
    "$bin/zuv" --config "$config" --data-dir "${dir[p]}/data" >"${dir[p]}/client.out" 2>&1 &
  client[p]=$!
  pids+=($!)
done
# The window's place and size (a window found may still go away while the client starts).
window_geometry() {
  local wid geometry X="" Y="" WIDTH="" HEIGHT=""
  wid=$(DISPLAY=${disp[$1]} xdotool search --onlyvisible --name '^zuv$' 2>/dev/null | head -n 1) || return 1
  geometry=$(DISPLAY=${disp[$1]} xdotool getwindowgeometry --shell "$wid" 2>/dev/null) || return 1
  eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$' <<<"$geometry")"
  [[ -n $X && -n $Y && -n $WIDTH && -n $HEIGHT ]] || return 1
  wx[$1]=$X wy[$1]=$Y ww=$WIDTH wh=$HEIGHT
}
for p in "${players[@]}"; do
  wait_until 10 "player $p's window never appeared" window_geometry "$p"
done
echo "four windows of ${ww}x$wh on ${disp[*]} after $(elapsed)s"

for p in "${players[@]}"; do
  wait_until 20 "player $p never reached the main menu" scene_is "$p" MainMenu
done
echo "four main menus after $(elapsed)s"

# Into one match.
if [[ $mode == friends ]]; then
  for p in "${players[@]}"; do press "$p" /FriendsButton; done
  press 0 /SelectionPanel/CreateButton 15
  wait_until 15 "the host's room shows no code" text_matches 0 /LobbyPanel/RoomCode '^Room ID: [0-9]{6}$'
  code=$(text_of 0 /LobbyPanel/RoomCode)
  code=${code#Room ID: }
  echo "room $code created after $(elapsed)s"
  for p in 1 2 3; do
    press "$p" /SelectionPanel/JoinButton 15
    press "$p" /InputPanel/HiddenInput
    wait_until 5 "player $p's code field never took the typing" has_focus "$p" /InputPanel/HiddenInput
    DISPLAY=${disp[p]} xdotool type --delay 20 "$code"
    wait_until 5 "player $p's code boxes do not show $code" text_matches "$p" /CodeRow/Digit5/Text "^${code:5:1}\$"
    press "$p" /InputPanel/SubmitButton
  done
  for p in 1 2 3; do
    wait_until 15 "player $p did not enter room $code" text_matches "$p" /LobbyPanel/RoomCode "^Room ID: $code\$"
  done
  # Start is pressable once all four are in the room; then the host's ready popup starts the match.
  press 0 /LobbyPanel/StartButton 15
  press 0 /ReadyPopup/Board/StartButton 10
else
  for p in "${players[@]}"; do press "$p" /MultiplayerButton; done
  # A player without a province picks one first (the one the chooser shows).
  searching_or_choosing() { has_button "$1" /FindPlayersButton || scene_is "$1" ProvinceSelect; }
  for p in "${players[@]}"; do
    wait_until 15 "player $p reached neither the province choice nor matchmaking" searching_or_choosing "$p"
    if scene_is "$p" ProvinceSelect; then press "$p" /SaveButton; fi
  done
  # All four press Find Players in the same moment: each finds no session in its first list.
  for p in "${players[@]}"; do
    wait_until 15 "player $p shows no Find Players" has_button "$p" /FindPlayersButton
  done
  presses=()
  for p in "${players[@]}"; do
    # shellcheck disable=SC2046
    click "$p" $(button_at "$p" /FindPlayersButton) &
    presses+=($!)
  done
  wait "${presses[@]}"
fi
for p in "${players[@]}"; do
  wait_until 30 "player $p never got into the match" scene_is "$p" MultiplayerGameScene
done
echo "four players in one match after $(elapsed)s"

# The trump choice: the chooser's window shows the suits.
chooser=""
find_chooser() {
  local p
  for p in "${players[@]}"; do
    if has_button "$p" /TrumpPanel/Board/SuitButton0; then chooser=$p; return 0; fi
  done
  return 1
}
wait_until 30 "no window shows the trump choice" find_chooser
trump=3  # hearts
press "$chooser" /TrumpPanel/Board/SuitButton$trump
press "$chooser" /TrumpPanel/Board/ConfirmButton
for p in "${players[@]}"; do
  wait_until 15 "player $p was not dealt a full hand" hand_size_is "$p" 8
  read -r _ seat < <(hand_of "$p" | head -n 1)
  seat_of[$p]=$seat
  player_at[$seat]=$p
done
((${#player_at[@]} == 4)) || fail "the four hands are not at four seats"
# The room's host is the master client, seated at 0, and chooses the first round's trump.
if [[ $mode == friends ]]; then
  [[ ${seat_of[0]} == 0 ]] || fail "player 0, the room's host, sits at seat ${seat_of[0]}, not 0"
fi
[[ ${seat_of[$chooser]} == 0 ]] || fail "the trump choice went to seat ${seat_of[$chooser]}, not seat 0"
echo "seats ${seat_of[0]} ${seat_of[1]} ${seat_of[2]} ${seat_of[3]} (players 0-3), trump chosen by player $chooser after $(elapsed)s"

# The winner of a trick by the rules: the highest trump, else the highest of the led suit.
#   trick_winner TRUMP "SEAT:CARD ..." (in the order played)
trick_winner() {
  local trump=$1 best="" play card bcard
  for play in $2; do
    card=${play#*:}
    if [[ -z $best ]]; then best=$play; continue; fi
    bcard=${best#*:}
    if ((card / 8 == trump && bcard / 8 != trump)) ||
      ((card / 8 == bcard / 8 && card % 8 > bcard % 8)); then
      best=$play
    fi
  done
  echo "${best%:*}"
}

# A card of PLAYER's hand the rules allow: of the led suit when it holds one (LED -1: leading).
pick_card() {
  local led=$1 card any=""
  while read -r card _; do
    [[ -z $any ]] && any=$card
    if ((led >= 0 && card / 8 == led)); then echo "$card"; return; fi
  done < <(hand_of "$2")
  echo "$any"
}

# Two reads 100 ms apart that agree: the card has come to rest where the report shows it.
card_at_rest() {
  local first second
  first=$(card_line "$1" "$2") || return 1
  sleep 0.1
  second=$(card_line "$1" "$2") || return 1
  [[ $first == "$second" ]] && at_rest=$second
}
played_line() { echo "Player $1 played card $2"; }
has_played() { ends_line "$1" "$(played_line "$2" "$3")"; }  # PLAYER SEAT CARD

# Plays CARD from PLAYER at SEAT by two clicks (the first lifts it, the second plays it). A
# click the table cannot take yet (its turn not yet shown there) is repeated.
play_card() {
  local p=$1 seat=$2 card=$3 deadline=$((${EPOCHREALTIME/./} + 15000000)) x y selected
  until has_played "$p" "$seat" "$card"; do
    ((${EPOCHREALTIME/./} < deadline)) || fail "player $p could not play card $card"
    clients_alive
    # The hand lies still until a card of it is lifted: only the second click waits for rest.
    at_rest=$(card_line "$p" "$card")
    [[ $at_rest == *" 1" ]] && { card_at_rest "$p" "$card" || at_rest=""; }
    read -r x y selected <<<"${at_rest:--1 -1 0}"
    if ((x < 0)); then sleep 0.05; continue; fi
    click "$p" "$x" "$y"
    if ((selected == 0)); then
      wait_until_quietly 1 card_selected "$p" "$seat" "$card"
    else
      wait_until_quietly 2 has_played "$p" "$seat" "$card"
    fi
  done
}
card_selected() { [[ $(card_line "$1" "$3") == *" 1" ]] || has_played "$@"; }
wait_until_quietly() {  # LIMIT CMD...: like wait_until, without failing
  local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  until "$@"; do
    ((${EPOCHREALTIME/./} < deadline)) || return 1
    sleep 0.05
  done
}

# A card of PLAYER's hand that is not of the led suit, when it also holds the led suit.
off_suit_card() {
  local led=$1 card off="" follows=""
  while read -r card _; do
    if ((card / 8 == led)); then follows=1; elif [[ -z $off ]]; then off=$card; fi
  done < <(hand_of "$2")
  [[ -n $follows && -n $off ]] && echo "$off"
}
card_moved() { [[ $(card_line "$1" "$3") != "$4" ]] || has_played "$1" "$2" "$3"; }  # PLAYER SEAT CARD LINE
# Taps an off-suit CARD twice while PLAYER holds the led suit: the table refuses it (the card
# shakes and stays in the hand) and nothing is played.
refuse_card() {
  local p=$1 seat=$2 card=$3 deadline=$((${EPOCHREALTIME/./} + 10000000)) x y selected
  while :; do
    ((${EPOCHREALTIME/./} < deadline)) || fail "player $p's off-suit tap on card $card was never refused"
    at_rest=""
    card_at_rest "$p" "$card"
    read -r x y selected <<<"${at_rest:--1 -1 0}"
    if ((x < 0)); then sleep 0.05; continue; fi
    click "$p" "$x" "$y"
    if ((selected == 0)); then
      wait_until_quietly 1 card_selected "$p" "$seat" "$card"
    elif wait_until_quietly 1 card_moved "$p" "$seat" "$card" "$at_rest"; then
      break
    fi
  done
  ! has_played "$p" "$seat" "$card" || fail "seat $seat was let play card $card off suit"
  wait_until 2 "card $card left player $p's hand on an off-suit tap" card_at_rest "$p" "$card"
}

# A window's four table cards shown and at rest: two reads 60 ms apart that agree.
table_at_rest() {
  local first
  first=$(table_cards "$1")
  [[ $(grep -c . <<<"$first") -eq 4 ]] || return 1
  sleep 0.06
  [[ $(table_cards "$1") == "$first" ]]
}
# Screenshots of the four windows with the trick on the table, each taken as soon as its
# window shows it (the table is cleared 1.5 s after the last card).
shots=""
shoot_trick() {
  local p jobs=() files=() ok=1
  for p in "${players[@]}"; do
    files+=("$out/trick$1-p$p.png")
    { wait_until_quietly 1 table_at_rest "$p" && shoot "$p" "$out/trick$1-p$p.png"; } &
    jobs+=($!)
  done
  for p in "${jobs[@]}"; do wait "$p" || ok=0; done
  ((ok)) || { rm -f "${files[@]}"; return 1; }
  convert "${files[@]}" +append "$out/trick$1-all.png" 2>/dev/null && shots=$1
}

wait_until 15 "the four tables never showed the opening token count" all_logged_times "Tokens: Team 1 10, Team 2 10" 1
leader=0 refused=""
team1=0 team2=0
plays=0
for trick in 1 2 3 4 5 6 7 8; do
  led=-1 seat=$leader record=""
  for _ in 1 2 3 4; do
    p=${player_at[$seat]}
    if [[ -z $refused ]] && ((led >= 0)) && off=$(off_suit_card "$led" "$p"); then
      refuse_card "$p" "$seat" "$off"
      refused="seat $seat's tap on off-suit card $off refused in trick $trick"
      echo "$refused"
    fi
    card=$(pick_card "$led" "$p")
    [[ -n $card ]] || fail "player $p has no card to play in trick $trick"
    play_card "$p" "$seat" "$card"
    plays=$((plays + 1))
    ((plays % 4 == 0)) && [[ -z $shots ]] && shoot_trick "$trick"
    wait_until 10 "not every window showed play $plays" all_logged_times "played card" "$plays"
    ((led < 0)) && led=$((card / 8))
    record+="$seat:$card "
    seat=$(((seat + 3) % 4))
  done
  winner=$(trick_winner "$trump" "$record")
  wait_until 10 "not every window finished trick $trick" all_logged_times "Clearing table. Tricks won by P" "$trick"
  for p in "${players[@]}"; do
    got=$(grep -F "Clearing table. Tricks won by P" "$(log_of "$p")" | sed -n "${trick}p")
    [[ $got == *"Tricks won by P$winner" ]] || fail "trick $trick ($record) goes to seat $winner by the rules; player $p logged: $got"
  done
  if ((winner == 0 || winner == 2)); then team1=$((team1 + 1)); else team2=$((team2 + 1)); fi
  leader=$winner
  echo "trick $trick: $record-> seat $winner ($(elapsed)s)"
done

# The token rule: the losers lose 3 for all eight tricks, 2 when they chose trump (team 1
# chose: seat 0), else 1; a draw changes nothing and only the round's result shows.
t1=10 t2=10
if ((team1 == 8)); then t2=7
elif ((team2 == 8)); then t1=7
elif ((team1 > team2)); then t2=9
elif ((team2 > team1)); then t1=8
fi
for p in "${players[@]}"; do
  if ((team1 != team2)); then
    wait_until 10 "player $p did not show the tokens after the round" ends_line "$p" "Tokens: Team 1 $t1, Team 2 $t2"
  else
    wait_until 10 "player $p shows no round result" text_of "$p" /RoundResultPopup/Board/Title
  fi
done
echo "round: team 1 $team1 tricks, team 2 $team2; tokens $t1 - $t2"

# The four logs agree on every play, every trick winner and every token count.
for p in "${players[@]}"; do
  grep -E "played card|Clearing table\. Tricks won by|Tokens: Team" "$(log_of "$p")" | sed 's/^.*\(Player [0-9] played card\|Clearing table\|Tokens: Team\)/\1/' >"${dir[p]}/match.txt"
done
for p in 1 2 3; do
  diff -u "${dir[0]}/match.txt" "${dir[p]}/match.txt" >"$out/disagreement.txt" ||
    fail "players 0 and $p disagree (see $out/disagreement.txt)"
done
rm -f "$out/disagreement.txt"
[[ $(grep -c "played card" "${dir[0]}/match.txt") -eq 32 ]] || fail "the round did not hold 32 plays"
[[ -n $shots ]] || fail "no trick was ever shown at rest in all four windows"
[[ -n $refused ]] || echo "note: no seat ever held the led suit beside another suit; no off-suit tap was tried"
echo "PASSED: $mode, one whole round by four real clients in $(elapsed)s; screenshots: $out/trick$shots-all.png"
