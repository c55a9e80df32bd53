#!/usr/bin/env bash
# scripts/run-local with the real services and a stand-in client, ended each way a session
# ends: the client quits, the client crashes, the script is interrupted, the script is
# terminated. Afterwards no process the script started may remain, and nothing may still
# listen on the services' ports.
#   run-local-test.sh SOURCE_DIR BIN_DIR OUT_DIR        (exit 77: skipped)
set -uo pipefail
set -m  # the script under test must not start with SIGINT ignored, as a background job would

src=${1:?source dir}
bin=${2:?bin dir}
out=${3:?output dir}

for b in zuv-api zuv-sessiond; do
  if [[ ! -x $bin/$b ]]; then
    echo "SKIPPED: $bin/$b is not built"
    exit 77
  fi
done
if ! command -v ps >/dev/null 2>&1; then
  echo "SKIPPED: ps is not installed (procps)"
  exit 77
fi

rm -rf "$out"
mkdir -p "$out"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A build folder whose bin/ holds the real services and a stand-in `zuv`. The stand-in lists
# its parent's children (the services and itself) in children.txt, then does what
# STANDIN_MODE says: quit, crash, or stay until it is stopped (telling the test through
# the fifo STANDIN_READY that it is up).
build="$out/build"
mkdir -p "$build/bin"
ln -s "$(cd "$bin" && pwd)/zuv-api" "$build/bin/zuv-api"
ln -s "$(cd "$bin" && pwd)/zuv-sessiond" "$build/bin/zuv-sessiond"
cat >"$build/bin/zuv" <<'STANDIN'
#!/usr/bin/env bash
# Each child as "pid name start-time": the start time tells a process from a later one
# that happens to get the same pid.
for pid in $(ps -o pid= --ppid "$PPID"); do
  echo "$pid $(cat /proc/$pid/comm) $(cut -d' ' -f22 /proc/$pid/stat)"
done >"$STANDIN_DIR/children.txt"
case $STANDIN_MODE in
  quit) exit 0 ;;
  crash) kill -SEGV $$ ;;
  stay)
    echo up >"$STANDIN_READY"
    exec sleep 600
    ;;
esac
STANDIN
chmod +x "$build/bin/zuv"

# The services' ports from the client's configuration.
ports() {
  grep -oE '127\.0\.0\.1:[0-9]+' "$1/local-config.json" | cut -d: -f2 | sort -u
}

# Runs one session ending in `mode`; `signal` (INT or TERM) is sent to the script once the
# client is up. Checks the exit status against `want`.
run_case() {
  local mode=$1 signal=$2 want=$3
  local dir="$out/$mode${signal:+-$signal}"
  mkdir -p "$dir/data"
  local ready="$dir/ready"
  mkfifo "$ready"
  STANDIN_MODE=$mode STANDIN_DIR=$dir STANDIN_READY=$ready ZUV_DATA_DIR="$dir/data" \
    bash "$src/scripts/run-local" "$build" >"$dir/run.out" 2>&1 &
  local script=$!
  if [[ -n $signal ]]; then
    local line="" fd
    exec {fd}<>"$ready"  # opened both ways, so the open never blocks and the timeout holds
    if ! read -r -t 20 -u "$fd" line; then
      fail "$mode: the stand-in client never came up ($(cat "$dir/run.out"))"
      kill -TERM "$script" 2>/dev/null
    fi
    exec {fd}<&-
    kill "-$signal" "$script"
  fi
  # A script that ignores the signal would keep the test waiting: it gets 20 s, then is killed.
  if ! timeout 20 tail --pid="$script" -s 0.1 -f /dev/null; then
    fail "$mode: run-local did not end within 20 s of SIG$signal"
    kill -KILL "$script" 2>/dev/null
  fi
  wait "$script"
  local status=$?
  local case_name="$mode${signal:+ after SIG$signal}"
  [[ $status == "$want" ]] || fail "$case_name: run-local ended with $status, not $want ($(cat "$dir/run.out"))"

  if [[ ! -s $dir/children.txt ]]; then
    fail "$case_name: the client never ran"
    return
  fi
  for name in zuv-api zuv-sessiond; do
    grep -qw "$name" "$dir/children.txt" || fail "$case_name: $name is not a child of run-local"
  done
  while read -r pid comm start; do
    if [[ $(cut -d' ' -f22 "/proc/$pid/stat" 2>/dev/null) == "$start" ]]; then
      fail "$case_name: $comm (pid $pid) is still running"
      kill "$pid" 2>/dev/null
    fi
  done <"$dir/children.txt"
  for port in $(ports "$dir/data"); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      fail "$case_name: something still listens on port $port"
    fi
  done
  [[ -s $dir/data/zuv-api.log || -e $dir/data/zuv-api.sqlite ]] || fail "$case_name: zuv-api kept no files in the data folder"
}

run_case quit "" 0
run_case crash "" 139
run_case stay INT 130
run_case stay TERM 143

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "run-local stopped every child in all four endings"
