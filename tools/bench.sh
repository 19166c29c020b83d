#!/usr/bin/env bash
# Builds the benchmarks and prints one table of every figure and ratio with the goals beside them
# (bench/README.md says what each one measures). Installs what is missing first (root, Debian 12).
#   tools/bench.sh            the table; the raw results stay in build/linux/bench/results
#   BENCH_REPETITIONS=N       repetitions of each timing (default 15)
#   BENCH_CYCLES_ROUNDS=N     rounds of the bakes beside Cycles' (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh >&2

repetitions=${BENCH_REPETITIONS:-15}
build=build/linux
results=$build/bench/results
cmake --preset linux >/dev/null
cmake --build --preset linux --parallel "${VANTREL_JOBS:-2}" --target vantrel vantrel-bench \
  vantrel-instruction-count vantrel-render-bench vantrel-frame-bench vantrel-bake-bench \
  vantrel-render vantrel_loader_bound \
  vantrel_allocation_tests >&2
rm -rf "$results"
mkdir -p "$results"

{
  model=$(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
  echo "$(date -u +%Y-%m-%d) on ${model:-an unknown processor}, $(nproc) cores, load average" \
       "$(cut -d' ' -f1-3 /proc/loadavg) at the start"
} >"$results/machine.txt"

echo "timing benchmarks 1-3 ($repetitions repetitions)..." >&2
$build/bench/vantrel-bench --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
  --benchmark_out="$results/timing.json" --benchmark_out_format=json >/dev/null

echo "instruction counts under callgrind..." >&2
calls=1000
for kind in loader_bound binding; do
  if [[ $kind == binding ]]; then plugin=$build/shader/vantrel.so
  else plugin=$build/bench/vantrel_loader_bound.so; fi
  for setting in minimal full scene; do
    profile=$results/callgrind-$kind-$setting.out
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$profile" \
      "$build/bench/vantrel-instruction-count" "$plugin" "$setting" "$calls" 2>/dev/null
    /usr/bin/python3 bench/own_instructions.py "$profile" "/$(basename "$plugin")" "$calls" --functions \
      >"$results/instructions-$kind-$setting.txt"
  done
done

echo "reference renderer with the plug-in and with its built-in probe..." >&2
$build/bench/vantrel-render-bench --repetitions "$repetitions" >"$results/render.json"

echo "a 1920 x 1080 frame rendered and written, rays through a real model..." >&2
$build/bench/vantrel-frame-bench --repetitions "$(( (repetitions + 2) / 3 ))" --out "$results" \
  >"$results/frame.json"
rm -f "$results/frame.exr" "$results/frame.png"

echo "the bake beside a bare ray loop, and its peak memory at three resolutions..." >&2
duck=/usr/share/assimp/models/Collada/duck.dae
$build/bench/vantrel-bake-bench --repetitions "$repetitions" --model "$duck" >"$results/bake.json"
{
  echo "{"
  separator=""
  for size in 2048 4096 8192; do
    # Peak resident memory in KiB (GNU time's %M) of a whole bake, one sample per texel.
    kib=$(/usr/bin/time -f %M $build/renderer/vantrel-render bake --quiet --mesh "$duck" \
      --resolution "$size" --samples 1 --channels backDistance,coverage \
      --exr "$results/bake-$size.exr" --png "$results/bake-$size.png" 2>&1 >/dev/null | tail -1)
    rm -f "$results/bake-$size.exr" "$results/bake-$size.png"
    echo "$separator\"$size\": $kib"
    separator=","
  done
  # The largest again, filled to the edge (--padding all) with a 16-bit map beside the image.
  kib=$(/usr/bin/time -f %M $build/renderer/vantrel-render bake --quiet --mesh "$duck" \
    --resolution 8192 --samples 1 --channels backDistance,coverage --padding all \
    --map backDistance="$results/bake-map.png" \
    --exr "$results/bake-map.exr" --png "$results/bake-map.png.preview.png" 2>&1 >/dev/null | tail -1)
  rm -f "$results/bake-map.exr" "$results/bake-map.png" "$results/bake-map.png.preview.png"
  echo ", \"8192 with --padding all and a 16-bit map\": $kib"
  echo "}"
} >"$results/bake-memory.json"

echo "a bake from a sculpt of four million triangles onto a low-poly model..." >&2
sculpt=$results/sculpt
/usr/bin/python3 renderer/doc/sculpted_torus.py "$sculpt" 2048x1024 >/dev/null
projection=(--mesh "$sculpt/low.obj" --high "$sculpt/high.ply" --front 0.06 --rear 0.06
            --exr "$results/sculpt.exr" --png "$results/sculpt.png")
# Peak resident memory (KiB) and seconds of a bake of 16 x 16 texels: all set-up, reading both
# models and building the sculpt's acceleration structure.
/usr/bin/time -f '{"kib": %M, "seconds": %e}' -o "$results/high-setup.json" \
  $build/renderer/vantrel-render bake --quiet --resolution 16 --samples 1 "${projection[@]}"
# Throughput: the run's summary line says its seconds and the surface samples it shaded.
$build/renderer/vantrel-render bake --resolution 512 --samples 4 --spread 180 "${projection[@]}" \
  2>&1 | tr '\r' '\n' | grep '^baked' >"$results/high-bake.txt"
echo "{\"triangles\": $(grep -a -m1 '^element face' "$sculpt/high.ply" | cut -d' ' -f3)}" \
  >"$results/high-model.json"
rm -rf "$sculpt" "$results/sculpt.exr" "$results/sculpt.png"

echo "set-up, memory and throughput on a generated mesh of four million triangles..." >&2
torus=$results/torus.ply
/usr/bin/python3 bench/textured_torus.py "$torus" >/dev/null
tiny=(--quiet --mesh "$torus" --samples 1 --exr "$results/torus.exr" --png "$results/torus.png")
# Five rounds, each: the floor (assimp's import without post-processing, an Embree build), a
# camera render of 8 x 8 pixels and a bake of 16 x 16 texels, each a whole run: all set-up.
for round in 1 2 3 4 5; do
  $build/bench/vantrel-setup-floor "$torus" >"$results/torus-floor-$round.json"
  /usr/bin/time -f '{"kib": %M, "seconds": %e}' -o "$results/torus-camera-$round.json" \
    $build/renderer/vantrel-render "${tiny[@]}" --width 8 --height 8
  /usr/bin/time -f '{"kib": %M, "seconds": %e}' -o "$results/torus-bake-$round.json" \
    $build/renderer/vantrel-render bake "${tiny[@]}" --resolution 16
done
# The bake beside the bare loop on this mesh, 1024 x 1024 texels (about a sample a triangle).
$build/bench/vantrel-bake-bench --repetitions 5 --model "$torus" --resolution 1024 \
  >"$results/torus-bake-throughput.json"
# And the renderer's own bake with the whole hemisphere of directions.
$build/renderer/vantrel-render bake --resolution 1024 --samples 4 --spread 180 \
  --mesh "$torus" --exr "$results/torus.exr" --png "$results/torus.png" \
  2>&1 | tr '\r' '\n' | grep '^baked' >"$results/torus-spread.txt"
rm -f "$torus" "$results/torus.exr" "$results/torus.png"

cycles_rounds=${BENCH_CYCLES_ROUNDS:-3}
if blender -b --factory-startup --version >"$results/blender-version.txt" 2>/dev/null; then
  echo "our bake beside Cycles' bake on meshes of 400,000 triangles ($cycles_rounds rounds)..." >&2
  shapes=$results/shapes
  /usr/bin/python3 bench/uv_shapes.py "$shapes" >/dev/null
  ours=(--quiet --samples 16 --threads 2 --padding 8 --channels backDistance,coverage
        --exr "$results/versus.exr" --png "$results/versus.png")
  # Each round runs every case once, so that a slow spell of the machine falls on both sides.
  # Ours: the whole run (import, build, bake, padding, writing). Cycles: bpy.ops.object.bake
  # alone, as bench/cycles_bake.py times it; the peak memory of both is the process's.
  for round in $(seq "$cycles_rounds"); do
    for case in torus:1024 sphere:1024 torus:2048; do
      mesh=${case%:*} size=${case#*:}
      about="\"mesh\": \"$mesh\", \"triangles\": $(grep -a -m1 '^element face' "$shapes/$mesh.ply" | cut -d' ' -f3),"
      about+=" \"resolution\": $size, \"samples\": 16, \"round\": $round"
      for kind in cone normal; do
        spread=()
        [[ $kind == cone ]] && spread=(--spread 180 --distribution cosine)
        /usr/bin/time -f '{"kib": %M, "seconds": %e}' -o "$results/versus.time" \
          $build/renderer/vantrel-render bake "${ours[@]}" --mesh "$shapes/$mesh.ply" \
          --resolution "$size" "${spread[@]}"
        echo "{\"side\": \"ours\", \"kind\": \"$kind\", $about," \
             "\"process\": $(cat "$results/versus.time")}" \
          >"$results/versus-$mesh-$size-$kind-$round.json"
        # The floor: Embree's bare closest-hit rays, the bake's own rays from the same points,
        # beside the bake's loop over its samples (bench/bake_benchmark.cpp).
        echo "{\"side\": \"bare\", \"kind\": \"$kind-bare\", $about, \"bench\": $(
          $build/bench/vantrel-bake-bench --repetitions 1 --model "$shapes/$mesh.ply" \
            --resolution "$size" --samples 16 --threads 2 --padding 8 "${spread[@]}")}" \
          >"$results/versus-$mesh-$size-$kind-bare-$round.json"
      done
      for mode in ao inside; do
        # Blender's own messages go to the log; the script's result is its one marked line.
        log=$results/versus-cycles.log
        status=0
        /usr/bin/time -f '{"kib": %M, "seconds": %e}' -o "$results/versus.time" \
          blender -b --factory-startup --python-exit-code 1 --python bench/cycles_bake.py -- \
          --mesh "$shapes/$mesh.ply" --mode "$mode" --resolution "$size" --samples 16 \
          --exr "$results/versus.exr" >"$log" 2>&1 || status=$?
        bake=$(sed -n 's/^CYCLES_BAKE //p' "$log")
        if ((status)) || [[ -z $bake ]]; then
          tail -20 "$log" >&2
          echo "Cycles' $mode bake of $mesh at $size x $size failed (log above)" >&2
          exit 1
        fi
        echo "{\"side\": \"cycles\", \"kind\": \"$mode\", $about, \"bake\": $bake," \
             "\"process\": $(cat "$results/versus.time")}" \
          >"$results/versus-$mesh-$size-$mode-$round.json"
      done
    done
  done
  rm -rf "$shapes" "$results"/versus.{exr,png,time} "$results/versus-cycles.log"
else
  rm -f "$results/blender-version.txt"
  echo "no Cycles beside our bake: 'blender' cannot be run (tools/install-deps.sh installs it)" >&2
fi

echo "allocation test..." >&2
if $build/tests/allocation/vantrel_allocation_tests >"$results/allocation-test.log" 2>&1; then
  echo passed >"$results/allocations.txt"
else
  echo failed >"$results/allocations.txt"
fi

/usr/bin/python3 bench/report.py "$results"
