#!/usr/bin/env bash
# Builds the shipped targets and writes their release archives into dist/:
#   vantrel-<version>-windows-x86.zip         vantrel.dll, vantrel.decl, README.md
#   vantrel-<version>-linux-powerpc.tar.gz    vantrel.so, vantrel.decl, README.md
#   vantrel-<version>-linux-x86_64.tar.gz     bin/vantrel-render, bin/vantrel-farm,
#                                             lib/vantrel/vantrel.so, vantrel.decl and
#                                             vantrel_map_writer.so,
#                                             share/doc/vantrel/README.md
# The version is the project's (project(VERSION) in CMakeLists.txt). Each archive is what cpack
# makes of its build's install rules; before it is kept, the plug-in's interface check and the
# archive check (unpacked, and for Linux x86-64 rendered from) run on it. Installs what is missing
# first (run as root on Debian 12).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

tools/install-deps.sh

# dist/ holds this run's archives only.
rm -rf dist
mkdir -p dist
written=()
for preset in mingw-i686 ppc linux; do
  echo "== $preset"
  targets=(vantrel)
  [[ $preset == linux ]] && targets+=(vantrel-render)
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2 --target "${targets[@]}"
  ctest --preset "$preset" -R '^(plugin_interface|release_archive)$'
  rm -rf "build/$preset/package"
  cpack --config "build/$preset/CPackConfig.cmake" -B "build/$preset/package"
  for archive in "build/$preset/package"/*.zip "build/$preset/package"/*.tar.gz; do
    [[ -e $archive ]] || continue
    cp "$archive" dist/
    written+=("dist/$(basename "$archive")")
  done
done
if ((${#written[@]} != 3)); then
  echo "package.sh: wrote ${#written[@]} archives, not three: ${written[*]}" >&2
  exit 1
fi
printf '%s\n' "${written[@]}"
