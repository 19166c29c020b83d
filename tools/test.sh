#!/usr/bin/env bash
# Builds and runs every test suite; any failure fails the whole command. Installs what is missing
# first (run as root on Debian 12).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

# Every C and C++ file as .clang-format lays it out.
tools/check-format.sh

run_suite() {
  local preset=$1
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
}

# The plug-in with the host functions bound by the loader, and with the binding layer.
run_suite linux-loader
run_suite linux

# The farm launcher against a real Slurm cluster of one node that the suite brings up and tears
# down itself (munged, slurmctld, slurmd on 127.0.0.1, files in a temporary folder).
echo "=== farm ==="
/usr/bin/python3 tests/farm/farm_test.py build/linux

# The Python module (and the Blender add-on) on an installed tree, with Debian's /usr/bin/python3.
tools/test-python.sh build/linux

# The two shipped platforms, cross-built, with their suites run under qemu-ppc and Wine.
tools/test-cross.sh ppc mingw-i686

# The native suite again under AddressSanitizer with UndefinedBehaviorSanitizer (with the bounded
# fuzz campaign) and under ThreadSanitizer (with the concurrency stress).
tools/test-hardening.sh
