#!/usr/bin/env bash
# Set up, build and run Quillmark - Time Sheet, or run its tests.
#   ./quillmark.sh run    install what is missing, build, start the program
#   ./quillmark.sh test   install what is missing, build with sanitizers, run every test
#   ./quillmark.sh bench  install what is missing, build optimised, run the benchmarks and
#                         print each measure against its floor in one table
#   ./quillmark.sh soak [minutes]  the kill harness for longer (default 10 minutes, shared by the write paths)
#   ./quillmark.sh package  install what is missing, build the Debian package, check it with lintian
#   ./quillmark.sh fuzz [seconds]  install what is missing, build the fuzz targets with clang, run each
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
# So does fuzzing: clang with its libFuzzer and sanitizer runtimes.
[ "$mode" = fuzz ] && packages+=(clang libclang-rt-14-dev)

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
  soak)
    # The sanitizer build of the test mode, only the kill harness: every write
    # path gets its share of the minutes, killed at random moments with fresh
    # seeds; each path prints its kills and the rounds that passed every check.
    minutes=${1:-10}
    shift || true
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=ON -DQM_TOOLS=ON \
          -DQM_WERROR=ON "${launcher[@]}" >/dev/null
    cmake --build build/sanitize -j "$jobs" --target crash_tests
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export QT_QPA_PLATFORM=offscreen
    paths=$(build/sanitize/crash_tests --gtest_list_tests | grep -c '^  ')
    export QM_CRASH_SECONDS=$(( minutes * 60 / paths > 0 ? minutes * 60 / paths : 1 ))
    echo "Killing each of $paths write paths for ${QM_CRASH_SECONDS}s."
    build/sanitize/crash_tests "$@" | grep -v -E '^\[ +(RUN|OK) +\]|^\[-+\]|^$' ; exit "${PIPESTATUS[0]}"
    ;;
  bench)
    # Every measure against its floor in the same run, then one table of the
    # ratios: the benchmarks (BM_X against BM_X_Floor), the start-up against a
    # minimal window, and the command-line export and backup against sqlite3
    # and zip on a million day records.
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON -DQM_TOOLS=ON \
          "${launcher[@]}" >/dev/null
    cmake --build build/bench -j "$jobs"
    results=build/bench/results
    rm -rf "$results" && mkdir -p "$results"
    big=build/bench/million.qmkhldb
    [ -f "$big" ] || build/bench/qm_fill_database "$big" 160 24
    # The export and archive benchmarks work on that file.
    QM_BENCH_DB=${QM_BENCH_DB:-$PWD/$big} QM_ZIP_BENCH_DB=${QM_ZIP_BENCH_DB:-$PWD/$big} build/bench/qm_bench --benchmark_out="$results/qm_bench.json" --benchmark_out_format=json "$@"
    # The widget benchmarks paint off-screen.
    QT_QPA_PLATFORM=offscreen build/bench/qm_bench_ui --benchmark_out="$results/qm_bench_ui.json" \
          --benchmark_out_format=json "$@"
    bench/startup_time.sh --db "$big" --out "$results/startup.tsv"
    bench/cli_vs_tools.sh build/bench/quillmark-cli "$big" --out "$results/cli_vs_tools.tsv"
    echo
    python3 bench/ratio_table.py "$results/qm_bench.json" "$results/qm_bench_ui.json" "$results/startup.tsv" \
          "$results/cli_vs_tools.tsv"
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
  fuzz)
    # Each target in tests/fuzz runs for that many seconds, reading its seed
    # corpus from the tree and keeping what it finds under build/fuzz/work.
    seconds=${1:-60}
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_FUZZ=ON \
          -DQM_TESTS=OFF -DQM_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build build/fuzz -j "$jobs" --target fuzz_all
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export QT_QPA_PLATFORM=offscreen
    # The targets write many small files that they throw away at once.
    [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
    failed=()
    for source in tests/fuzz/*_fuzz.cpp; do
      name=$(basename "$source" _fuzz.cpp)
      work=build/fuzz/work/$name
      mkdir -p "$work/new" "$work/crashes"
      echo "== $name: $seconds s"
      if ! "build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
             -print_final_stats=1 -artifact_prefix="$work/crashes/" \
             "$work/new" "tests/fuzz/corpus/$name" >"$work/log" 2>&1; then
        failed+=("$name")
        echo "   FAILED: see $work/log and $work/crashes/"
      fi
      grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "$work/log" | tail -n 1 | sed 's/^/   /' || true
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "Targets that crashed: ${failed[*]}" >&2
      exit 1
    fi
    echo "No target crashed."
    ;;
  *)
    echo "usage: $0 run|test|soak [minutes]|bench|package|fuzz" >&2
    exit 2
    ;;
esac
