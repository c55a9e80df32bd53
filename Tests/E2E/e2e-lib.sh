# shellcheck shell=bash disable=SC2034
# Shared by the real-window scripts (sourced): the skip checks and the start of a local service.

# Exits 77 (skipped) with one line when a tool or a built binary is missing.
#   e2e_require BIN_DIR "tool..." "binary..."
e2e_require() {
  local bin=$1 tool b
  for tool in $2; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (the real-window tests need xvfb, xauth, xdotool and imagemagick)"
      exit 77
    fi
  done
  for b in $3; do
    if [[ ! -x $bin/$b ]]; then
      echo "SKIPPED: $bin/$b is not built"
      exit 77
    fi
  done
}

# Starts a service with --port 0 and waits (10 s at most) for its "listening on HOST:PORT" line;
# sets e2e_address and e2e_pid. The service's stdout stays open on a descriptor of this shell,
# so its later output never breaks the pipe.
#   e2e_start_service BINARY OUT_DIR ARGS...
e2e_start_service() {
  local binary=$1 out=$2 name fifo fd line=""
  shift 2
  name=$(basename "$binary")
  fifo="$out/$name.fifo"
  mkfifo "$fifo"
  exec {fd}<>"$fifo"
  "$binary" --port 0 "$@" >"$fifo" 2>"$out/$name.log" &
  e2e_pid=$!
  if ! read -r -t 10 line <&"$fd" || [[ $line != listening\ on\ * ]]; then
    echo "FAILED: $name did not start (see $out/$name.log)" >&2
    return 1
  fi
  e2e_address=${line#listening on }
}

# The client's configuration for services at API and SESSION.
#   e2e_write_config FILE API SESSION
e2e_write_config() {
  cat >"$1" <<JSON
{
  "game_api_base": "http://$2",
  "settings_api_base": "http://$2/api/",
  "settings_api_token": "local-settings-token",
  "probe_url": "http://$2/ping",
  "session_server": "$3",
  "push_app_id": "local-push-app",
  "matchmaking_screen": "online",
  "reachability": "any"
}
JSON
}
