#!/usr/bin/env bash
# The fragment report of two frames: the opening (10 s into the show) and the fireworks finale (the rocket started
# at 1 s, its fireworks held; 22 s in), each from floeplay-capture --fragments on a fixed-step clock and seed. Prints
# each frame's table (fragments each part of the scene produces, how many are drawn and how many of those survive
# to the picture, as multiples of the screen) and leaves the frames and their heat maps (fragments per pixel) in the output folder.
#
#   bench/fragments.sh [BUILD_DIR [OUT_DIR]]        (default: build, and a fresh folder under /tmp)
#
# Environment: FRAGMENTS_SIZE (1024x768).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$(mktemp -d /tmp/floeplay-fragments.XXXXXX)}
size=${FRAGMENTS_SIZE:-1024x768}
mkdir -p "$out"
capture=$build/floeplay-capture
[ -x "$capture" ] || { echo "fragments.sh: $capture is missing; build first" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
run=()
[ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && run=(xvfb-run -a -s "-screen 0 ${size}x24")

common=(--folder "$build/media" --fps 30 --size "$size" --seed 7)
"${run[@]}" "$capture" "${common[@]}" --seconds 10 --fragments "10:$out/opening" --shot "10:$out/opening.png" >/dev/null
"${run[@]}" "$capture" "${common[@]}" --seconds 22 --rocket 1 --fireworks --fragments "22:$out/fireworks" \
  --shot "22:$out/fireworks.png" >/dev/null

echo "Fragment report at $size ($out: the frames and their heat maps, *-heat.png)."
echo
echo "Opening, 10 s:"
echo
cat "$out/opening.md"
echo
echo "Fireworks, 22 s:"
echo
cat "$out/fireworks.md"
