#!/bin/sh
# Runs a test program that opens real windows inside a virtual display, drawn by
# Mesa's software rasteriser. Without xvfb-run the test is skipped (exit 77).
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: window test skipped" >&2
    exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 640x480x24" "$@"
