#!/usr/bin/env bash
# Checks the Windows DLLs that ship, as installed in PREFIX/bin: each one's size
# and imports are listed; the script fails when a DLL carries a debug section or
# imports a DLL that is neither beside it, nor Windows' own (KERNEL32, USER32 for
# queued delivery's posted message, msvcrt), nor the engine.
#
#   tests/package/windows-ship.sh PREFIX
set -euo pipefail

bin=$1/bin
objdump=i686-w64-mingw32-objdump
status=0
shopt -s nullglob
dlls=("$bin"/*.dll)
if ((${#dlls[@]} == 0)); then
  echo "windows-ship: no DLL in $bin" >&2
  exit 1
fi
printf '%-22s %10s  %s\n' DLL bytes imports
for dll in "${dlls[@]}"; do
  name=$(basename "$dll")
  mapfile -t imports < <("$objdump" -p "$dll" | sed -n 's/^\tDLL Name: //p')
  printf '%-22s %10s  %s\n' "$name" "$(stat -c %s "$dll")" "${imports[*]}"
  debug=$("$objdump" -h "$dll" | awk '$2 ~ /^\.(z?debug|stab)/ { print $2 }' | tr '\n' ' ')
  if [[ -n "$debug" ]]; then
    echo "windows-ship: $name carries debug sections: $debug" >&2
    status=1
  fi
  for import in "${imports[@]}"; do
    case "${import,,}" in
      kernel32.dll | user32.dll | msvcrt.dll | orvortcsdk.dll) ;;
      *)
        if [[ ! -f "$bin/$import" ]]; then
          echo "windows-ship: $name imports $import, which is not beside it" >&2
          status=1
        fi
        ;;
    esac
  done
done
((status == 0)) && echo "windows-ship: no DLL in $bin carries a debug section, and each finds what it imports beside it (but Windows' own and the engine)"
exit "$status"
