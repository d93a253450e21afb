#!/usr/bin/env bash
# floeplay-capture --headless on copies of the generated installation folder, with one file at a time replaced by
# a folder, an empty file, its own first half, random bytes of its own length, a 200 MB sparse file or a named pipe.
# Every X file, model file and the lighting file is tried, and one file of every other kind the program reads
# (TGA, JPEG and PNG images, a WAV effect, the first MIDI track, the playlist, the glyph widths, the options file).
# A run either goes on to the end of the show (exit 0) or ends with exit 1 and one line that names the file, as
# the file's kind says; it never ends on a signal, never hangs, and never takes more than twice the memory of a run
# on the intact folder. Skips (exit 77) where a tool it needs is missing.
# Usage: tests/app/media-damage.sh BUILD_DIR [JOBS]
set -uo pipefail
build=$(cd "${1:?usage: media-damage.sh BUILD_DIR [JOBS]}" && pwd)
jobs=${2:-2}
skip() { echo "skipped: $*"; exit 77; }
for tool in timeout truncate mkfifo python3; do command -v "$tool" >/dev/null || skip "no $tool"; done
[ -x /usr/bin/time ] || skip "no /usr/bin/time"
[ -x "$build/floeplay-capture" ] && [ -d "$build/media" ] || skip "no $build/floeplay-capture or $build/media"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
media=$work/media
cp -a "$build/media" "$media"
# An options file of its own, so that its damage is tried too (the program starts from the defaults without it).
"$build/floeplay-tool" options set "$media/options.dat" soundOn=1 >/dev/null || exit 1

seconds=2
kHang=30  # seconds after which a run counts as hung
run() {  # run DIR OUT: the capture in DIR; OUT.rc, OUT.kb and OUT.txt receive its status, peak memory and output
  local rc
  /usr/bin/time -f %M -o "$2.kb" timeout -k 5 "$kHang" "$build/floeplay-capture" --folder "$1" --headless \
    --fps 10 --seconds "$seconds" --seed 7 --size 320x240 >"$2.txt" 2>&1
  rc=$?
  echo "$rc" >"$2.rc"
}

run "$media" "$work/intact"
[ "$(cat "$work/intact.rc")" = 0 ] || { echo "FAIL: the intact folder does not run: $(cat "$work/intact.txt")"; exit 1; }
normal_kb=$(tail -n 1 "$work/intact.kb")
echo "intact run: peak $((normal_kb / 1024)) MB"

# Each case: PATH, then for folder, empty, half, random, sparse and pipe: E (ends with exit 1 and the message) or
# G (the show goes on), then the text the one line must hold.
cases=()
for x in "$media"/xfiles/*.x; do
  n=$(basename "$x")
  cases+=("xfiles/$n EEEEEE Error read X file   $n")
done
for m in bear.mdl albatros.mdl gull1.mdl; do cases+=("model/$m EEEEEE $m"); done
# A folder or a pipe is no lighting file; one that cannot be read or parsed leaves the scene without lights.
cases+=("lights1.txt EGGGGE lights file not found")
# The first track of the running order: a track that cannot be loaded ends the show with the music's message.
cases+=("midi/jingle_bells.mid EEEEEE Media not found: a music track")
for f in textures/font.tga textures/intro.jpg model/bear_fur.png xfiles/bark.tga sound/blow_dudka.wav \
  midi/musiclist.txt font_size.dat options.dat; do
  cases+=("$f GGGGGG -")
done
variants=(folder empty half random sparse pipe)

# damage DIR PATH VARIANT: replaces the file in the copy DIR (never writing through to the original).
damage() {
  local f=$1/$2 size
  size=$(stat -c %s "$media/$2")
  rm -rf "$f"
  case $3 in
    folder) mkdir "$f" ;;
    empty) : >"$f" ;;
    half) head -c $((size / 2)) "$media/$2" >"$f" ;;
    random) python3 -c 'import random, sys; random.seed(sys.argv[1]); sys.stdout.buffer.write(random.randbytes(int(sys.argv[2])))' \
      "$2" "$size" >"$f" ;;
    sparse) truncate -s 200M "$f" ;;
    pipe) mkfifo "$f" ;;
  esac
}

one_case() {  # one_case INDEX PATH VARIANT
  local dir=$work/case$1
  cp -al "$media" "$dir"  # links: only the damaged file is new
  damage "$dir" "$2" "$3"
  run "$dir" "$work/out$1"
  rm -rf "$dir"
}

index=0
declare -A what expect message
for c in "${cases[@]}"; do
  read -r path outcomes text <<<"$c"
  for v in "${!variants[@]}"; do
    index=$((index + 1))
    what[$index]="$path as ${variants[$v]}"
    expect[$index]=${outcomes:$v:1}
    message[$index]=$text
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    one_case "$index" "$path" "${variants[$v]}" &
  done
done
wait

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
for i in $(seq "$index"); do
  rc=$(cat "$work/out$i.rc")
  out=$(cat "$work/out$i.txt")
  kb=$(tail -n 1 "$work/out$i.kb")
  lines=$(grep -c . "$work/out$i.txt")
  case $rc in
    124 | 137) fail "${what[$i]}: still running after ${kHang} s"; continue ;;
  esac
  [ "$rc" -gt 128 ] && { fail "${what[$i]}: ended on signal $((rc - 128)): $out"; continue; }
  [ "$kb" -le $((2 * normal_kb)) ] || fail "${what[$i]}: peak $((kb / 1024)) MB, over twice the intact run's"
  if [ "${expect[$i]}" = E ]; then
    [ "$rc" = 1 ] || fail "${what[$i]}: exit $rc, expected 1: $out"
    [ "$lines" = 1 ] || fail "${what[$i]}: $lines lines, expected one: $out"
    [[ $out == *"${message[$i]}"* ]] || fail "${what[$i]}: the line does not say '${message[$i]}': $out"
  else
    [ "$rc" = 0 ] || fail "${what[$i]}: exit $rc, expected the show to go on: $out"
  fi
done
echo "$index damaged folders, $failures failures"
[ "$failures" = 0 ]
