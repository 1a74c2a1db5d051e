#!/usr/bin/env bash
# Checks every tracked C++ file against .clang-format without changing any, and lists the files
# that would change. Exits 1 when there are any. `--diff` also shows what would change in each.
set -euo pipefail
cd "$(dirname "$0")/.."

show_diff=0
if [[ "${1:-}" == "--diff" ]]; then show_diff=1; fi

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi

offenders=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    offenders+=("$file")
    if ((show_diff)); then
      clang-format "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true
    fi
  fi
done < <(git ls-files -z -- '*.cpp' '*.hpp')

if ((${#offenders[@]} == 0)); then
  echo "check-format: every file follows .clang-format"
  exit 0
fi
printf '%s\n' "${offenders[@]}"
echo "check-format: ${#offenders[@]} file(s) differ from .clang-format (clang-format -i FILE fixes one)" >&2
exit 1
