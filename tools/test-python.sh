#!/usr/bin/env bash
# The Python module's tests (and, with blender, the Blender add-on's) on an installed tree, as a
# user has it: `cmake --install` of a build into a temporary prefix, Debian's /usr/bin/python3.
#   tools/test-python.sh [BUILD_DIR]   (default build/linux)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/linux}
prefix=$(mktemp -d /tmp/vantrel-prefix-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "=== python (installed into $prefix) ==="
VANTREL_PREFIX=$prefix PYTHONPATH=$prefix/lib/python3/dist-packages \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python

# The Blender add-on, enabled from the installed tree as a user links it into Blender's scripts
# folder, headless, in Debian's blender (which runs Debian's Python, the module's).
echo "=== blender add-on (installed into $prefix) ==="
scripts=$prefix/blender-scripts
mkdir -p "$scripts/addons"
ln -s "$prefix/share/vantrel/blender/vantrel_bake" "$scripts/addons/vantrel_bake"
BLENDER_USER_SCRIPTS=$scripts VANTREL_PREFIX=$prefix \
  blender -b --factory-startup --python-exit-code 1 --python tests/blender/test_addon.py
