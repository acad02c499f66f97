#!/usr/bin/env bash
# Formats the project's C++ files with the committed .clang-format.
#   scripts/format.sh            rewrites every tracked .cpp/.h file in place
#   scripts/format.sh --check    changes nothing; lists each file whose
#                                formatting differs and fails if there is one
# Files may be named after the options to limit the run to them.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
command -v clang-format >/dev/null || { echo "clang-format is missing: bash scripts/setup.sh installs it"; exit 1; }
if [ $check = 0 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "Run: bash scripts/format.sh ${bad[*]}"
  exit 1
fi
echo "Formatting checked: ${#files[@]} files"
