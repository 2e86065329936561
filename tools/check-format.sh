#!/bin/sh
# Fails when a C++ file of the project differs from the layout in .clang-format, and names it.
#   tools/check-format.sh         check every file
#   tools/check-format.sh --fix   rewrite the files that differ
set -eu

cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
status=0

for file in $(git ls-files '*.cpp' '*.h'); do
    if [ "${1:-}" = --fix ]; then
        "$format" -i "$file"
    elif ! "$format" --dry-run --Werror "$file" 2>/dev/null; then
        echo "not formatted: $file (tools/check-format.sh --fix rewrites it)"
        status=1
    fi
done

exit "$status"
