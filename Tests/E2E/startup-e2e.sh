#!/usr/bin/env bash
# The client in a real X window under Xvfb, from a fresh data folder: the splash with the
# settings fetch from a real zuv-api on 127.0.0.1, the language choice, the practice trick,
# the registration against that zuv-api, and the main menu. Clicks go through xdotool at
# the window positions zuv-e2e-points computes; each step waits for its line in the
# client's log; screenshots land in the output folder.
#   startup-e2e.sh BIN_DIR OUT_DIR        (exit 77: skipped)
set -uo pipefail

bin=${1:?bin dir}
out=${2:?output dir}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=Tests/E2E/e2e-lib.sh
source "$here/e2e-lib.sh"
if [[ ${1:-} != --inside ]]; then
  e2e_require "$bin" "xvfb-run Xvfb xdotool import" "zuv zuv-api zuv-e2e-points"
fi

if [[ ${1:-} == --inside ]]; then
  shift
  bin=$1 out=$2 config=$3
  data="$out/data"
  log="$data/client.log"
  shots=0

  fail() {
    echo "FAILED: $*" >&2
    import -window root "$out/failure.png" 2>/dev/null || true
    echo "--- last lines of $log ---" >&2
    tail -n 30 "$log" >&2 2>/dev/null || true
    exit 1
  }
  shot() {
    shots=$((shots + 1))
    import -window root "$out/$(printf %02d "$shots")-$1.png" 2>/dev/null || echo "warning: screenshot $1 failed" >&2
  }
  # Waits (up to $2 seconds) for a fixed text in a file.
  wait_for() {
    local text=$1 limit=$2 file=${3:-$log}
    local deadline=$((SECONDS + limit))
    until grep -qF -- "$text" "$file" 2>/dev/null; do
      ((SECONDS < deadline)) || fail "no \"$text\" in $(basename "$file") within ${limit}s"
      sleep 0.1
    done
  }
  point() { awk -v n="$1" '$1 == n { print $2, $3 }' "$out/points.txt"; }
  click() {
    local p
    p=$(point "$1")
    [[ -n $p ]] || fail "no point named $1"
    read -r px py <<<"$p"
    xdotool mousemove --sync $((wx + px)) $((wy + py)) click 1
  }

  SDL_AUDIODRIVER=dummy "$bin/zuv" --config "$config" --data-dir "$data" >"$out/client.out" 2>&1 &
  client=$!
  trap 'kill $client 2>/dev/null; wait $client 2>/dev/null' EXIT

  wid=""
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^zuv$' 2>/dev/null | head -n 1) && [[ -n $wid ]] && break
    kill -0 $client 2>/dev/null || fail "the client exited before opening its window"
    sleep 0.1
  done
  [[ -n $wid ]] || fail "the client's window never appeared"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  wx=$X wy=$Y
  echo "window $wid at $wx,$wy size ${WIDTH}x$HEIGHT"

  wait_for "[Push]" 10  # the start-up scene's first frame
  sleep 0.5
  shot splash
  wait_for "[Bootstrap] Settings Saved. Server Version: " 10
  sleep 0.3  # the language panel shows in the frame after the line
  shot language
  click english

  wait_for "First Deal Complete. Starting Trump Selection Phase." 15
  sleep 0.8  # the trump panel pops in
  shot trump
  click suit
  sleep 0.2
  click trump_play

  wait_for "Full hand dealt." 10
  sleep 1.2  # the hand re-lays before it may play
  shot hand
  click card
  sleep 0.3
  click card
  wait_for "Card Played: " 5

  wait_for "Practice Finished. Opening Registration." 20
  sleep 1.8  # the form opens 1 s later and scales in
  shot registration
  click name
  xdotool type --delay 40 "E2E Player"
  click phone
  xdotool type --delay 40 "0771234567"
  shot details
  click register

  wait_for "Token Received" 10
  wait_for "home_screen_shown" 15 "$data/analytics.jsonl"
  sleep 1.2  # the overlay fades out
  shot main-menu
  grep -q '"IsRegisteredUser": *1' "$data/prefs.json" || fail "the registration was not stored"
  echo "PASSED: fresh start to the main menu in ${SECONDS}s"
  exit 0
fi

rm -rf "$out"
mkdir -p "$out/data"
chmod 700 "$out/data"

if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin/zuv-e2e-points" >"$out/points.txt"; then
  echo "FAILED: the click points could not be computed" >&2
  exit 1
fi

api_pid=""
cleanup() { [[ -n $api_pid ]] && kill "$api_pid" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
e2e_start_service "$bin/zuv-api" "$out" --db "$out/api.sqlite" || exit 1
api_pid=$e2e_pid
# Nothing listens on the session port: this run never goes online.
config="$out/config.json"
e2e_write_config "$config" "$e2e_address" "127.0.0.1:9"

timeout 150 xvfb-run -a -s "-screen 0 1080x1920x24" bash "$0" --inside "$bin" "$out" "$config"
