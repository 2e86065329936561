#!/bin/sh
# Checks the C++ layout, builds the plug-in and runs every test: a Release build, validated by
# pluginval when its source is beside this repository, then a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer, which also runs the fuzzers for a bounded time. GUI tests run on
# virtual displays.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

if [ "${BRANNOVAL_SKIP_INSTALL:-0}" != 1 ]; then
    "$root/tools/install-dependencies.sh"
fi

run_suite() {
    build="$root/build/$1"
    shift
    cmake -S "$root" -B "$build" -G Ninja "$@"
    cmake --build "$build" -j "$jobs"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 \
        --output-log "$build/Testing/Temporary/LastConsole.log"
}

# pluginval (an open-source plug-in validator) from its source beside this repository, built once into
# the build folder, validates the built VST3 and LV2 at its highest strictness with three seeds.
validate_with_pluginval() {
    validators="$root/../shared/validators"
    build="$root/build/release"

    if [ ! -d "$validators" ]; then
        # Continuous integration validates every build: there a missing validator fails the run.
        if [ "${BRANNOVAL_REQUIRE_VALIDATORS:-0}" = 1 ]; then
            echo "FAIL: pluginval's source is not in $validators, and BRANNOVAL_REQUIRE_VALIDATORS=1 requires it" >&2
            exit 1
        fi

        echo "Skipped pluginval: its source is not in $validators"
        return
    fi

    if [ ! -x "$build/pluginval/pluginval" ]; then
        "$validators/build-pluginval.sh" "$build/pluginval"
    fi

    artefacts="$build/BrannovalChannelStrip_artefacts/Release"
    lv2_uri=$(LV2_PATH="$artefacts/LV2" lv2ls)

    # pluginval finds an LV2 by its URI among the bundles that JUCE's LV2 hosting reads, which are the
    # system folders and ~/.lv2 (it does not read LV2_PATH): a home of its own holds the built bundle.
    home=$(mktemp -d)
    mkdir "$home/.lv2"
    ln -s "$artefacts/LV2/Brannoval Channel Strip.lv2" "$home/.lv2/"

    for seed in 1 2 3; do
        for plugin in "$artefacts/VST3/Brannoval Channel Strip.vst3" "$lv2_uri"; do
            HOME="$home" xvfb-run -a -s "-screen 0 1920x1080x24" \
                "$build/pluginval/pluginval" --strictness-level 10 --random-seed "$seed" --validate "$plugin"
        done
    done

    rm -rf "$home"
}

# A clang build with ThreadSanitizer of the test programs of the processor, its state and its presets,
# which drive one instance from several threads at once: any data race it sees fails the program.
run_thread_sanitizer() {
    build="$root/build/thread-sanitizer"
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBRANNOVAL_THREAD_SANITIZER=ON -DBRANNOVAL_BUILD_BENCH=OFF
    cmake --build "$build" -j "$jobs" --target engine_tests state_tests preset_tests

    for program in engine/engine_tests state/state_tests presets/preset_tests; do
        TSAN_OPTIONS=second_deadlock_stack=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tests/$program"
    done
}

# How many tests each suite skipped, and the reason each gave: the message of a skipped GoogleTest
# case, the "SKIP:" line of a script that exited with 77, or else its last line of output.
report_skipped_tests() {
    total=0

    for suite in "$@"; do
        results="$root/build/$suite/Testing/Temporary"
        [ -f "$results/LastConsole.log" ] || continue
        names=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$results/LastConsole.log")

        for name in $names; do
            total=$((total + 1))
            reason=$(awk -v name="$name" '
                /^[0-9]+\/[0-9]+ Testing: / { inTest = (substr($0, index($0, "Testing: ") + 9) == name); next }
                ! inTest { next }
                /^<end of output>$/ { print last; exit }
                /^SKIP: / { print substr($0, 7); exit }
                afterSkipped { print; exit }
                { afterSkipped = / Skipped$/; if ($0 != "") last = $0 }' "$results/LastTest.log")
            echo "Skipped in $suite: $name: $reason"
        done
    done

    echo "Tests skipped: $total"
}

"$root/tools/check-format.sh"
run_suite release -DCMAKE_BUILD_TYPE=Release
validate_with_pluginval
CC=clang-14 CXX=clang++-14 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite sanitizers -DCMAKE_BUILD_TYPE=Release -DBRANNOVAL_SANITIZE=ON -DBRANNOVAL_BUILD_BENCH=OFF
run_thread_sanitizer
"$root/tools/run-fuzzers.sh" "${BRANNOVAL_FUZZ_SECONDS:-60}"
report_skipped_tests release sanitizers
