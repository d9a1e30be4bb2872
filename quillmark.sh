#!/usr/bin/env bash
# Set up, build and run Quillmark - Time Sheet, or run its tests.
#   ./quillmark.sh run    install what is missing, build, start the program
#   ./quillmark.sh test   install what is missing, build with sanitizers, run every test
#   ./quillmark.sh bench  install what is missing, build optimised, run the benchmarks
#   ./quillmark.sh package  install what is missing, build the Debian package, check it with lintian
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
shift || true

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev
          libsqlite3-dev libminizip-dev zlib1g-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          sqlite3 xvfb xauth xdg-utils python3 zip unzip
          desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db
          chromium poppler-utils clang-format)
# Building the Debian package needs a little more.
[ "$mode" = package ] && packages+=(dpkg-dev file lintian)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)

# A compiler cache, when the machine has one, makes rebuilds of other
# checkouts cheap; the build does not need it.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

case "$mode" in
  run)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build build/release -j "$jobs"
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "No display found: running with xvfb-run."
      exec xvfb-run -a build/release/quillmark-timesheet "$@"
    fi
    exec build/release/quillmark-timesheet "$@"
    ;;
  test)
    # The tools and benchmarks are built too, so that none of them falls
    # behind the code; every warning is an error here.
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=ON -DQM_TOOLS=ON \
          -DQM_WERROR=ON "${launcher[@]}" >/dev/null
    cmake --build build/sanitize -j "$jobs"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$jobs" "$@"
    ;;
  bench)
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON "${launcher[@]}" >/dev/null
    cmake --build build/bench -j "$jobs"
    build/bench/qm_bench "$@"
    # The widget benchmarks paint off-screen.
    QT_QPA_PLATFORM=offscreen build/bench/qm_bench_ui "$@"
    ;;
  package)
    # Debian's hardening flags, as a Debian package build would set them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
          -DQM_TESTS=OFF -DQM_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build build/package -j "$jobs"
    (cd build/package && cpack -G DEB >/dev/null)
    deb=$(ls -t build/package/quillmark-timesheet_*.deb | head -n 1)
    cp "$deb" .
    echo "Built ./$(basename "$deb"); install it with: sudo apt install ./$(basename "$deb")"
    # Warnings we keep are listed with their reasons in dist/lintian-suppressed.
    lintian --fail-on error,warning --suppress-tags-from-file dist/lintian-suppressed "./$(basename "$deb")"
    ;;
  *)
    echo "usage: $0 run|test|bench|package" >&2
    exit 2
    ;;
esac
