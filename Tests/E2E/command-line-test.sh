#!/usr/bin/env bash
# The client's command line as a desktop program's: --help and --version answer on stdout
# and exit 0, an unknown argument or a missing value is a usage error with exit code 2. None
# of them opens a window or makes a data folder.
#   command-line-test.sh BIN_DIR OUT_DIR        (exit 77: skipped)
set -uo pipefail
bin=${1:?bin dir}
out=${2:?output dir}
if [[ ! -x $bin/zuv ]]; then
  echo "SKIPPED: $bin/zuv is not built"
  exit 77
fi
rm -rf "$out"
mkdir -p "$out"
failures=0
usage='usage: zuv [--config FILE] [--data-dir DIR] [--help] [--version]'

# args | exit code | a line of stdout | a line of stderr (empty: stderr must stay empty)
cases=(
  "--help|0|$usage|"
  "-h|0|$usage|"
  "--version|0|zuv $(sed -nE 's/^project\(zuv VERSION ([0-9.]+).*/\1/p' "${ZUV_SOURCE_DIR:-.}/CMakeLists.txt")|"
  "--data-dir $out/elsewhere --version|0|zuv |"
  "--windowed|2||zuv: unknown argument --windowed"
  "$out/folder|2||zuv: unknown argument $out/folder"
  "--config|2||zuv: --config needs a value"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args want_status want_out want_err <<<"$c"
  rm -rf "$out/data"
  # shellcheck disable=SC2086
  SDL_VIDEODRIVER=offscreen ZUV_DATA_DIR="$out/data" timeout 20 "$bin/zuv" $args >"$out/stdout" 2>"$out/stderr"
  status=$?
  problem=""
  [[ $status == "$want_status" ]] || problem+=" exit code $status, not $want_status;"
  [[ -n $want_out ]] && ! grep -qF -- "$want_out" "$out/stdout" && problem+=" no \"$want_out\" on stdout;"
  if [[ -n $want_err ]]; then
    grep -qxF -- "$want_err" "$out/stderr" || problem+=" no \"$want_err\" on stderr;"
    grep -qxF -- "$usage" "$out/stderr" || problem+=" no usage line on stderr;"
    [[ -s $out/stdout ]] && problem+=" stdout not empty;"
  elif [[ -s $out/stderr ]]; then
    problem+=" stderr not empty;"
  fi
  [[ -e $out/data || -e $out/elsewhere ]] && problem+=" a data folder was made;"
  if [[ -n $problem ]]; then
    echo "FAILED: zuv $args:$problem" >&2
    sed 's/^/  stdout: /' "$out/stdout" >&2
    sed 's/^/  stderr: /' "$out/stderr" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || exit 1
echo "the command line answered all ${#cases[@]} cases"
