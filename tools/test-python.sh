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
