#!/bin/sh
# Runs a test program that opens real windows inside a virtual display, drawn by
# Mesa's software rasteriser. Without xvfb-run the test is skipped (exit 77).
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: window test skipped" >&2
    exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1
# No leak check here: Mesa's rasteriser and the LLVM it compiles with are built without frame
# pointers, so the stacks the sanitizer records for their allocations are one frame read from
# garbage, which names no library and which no suppression can match (240 bytes per window
# opened). Leaks are checked in every other test program.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
exec xvfb-run -a -s "-screen 0 640x480x24" "$@"
