# Checks a built lumo_media library: it exports exactly CreateInstance and
# ReleaseInstance, under their plain names, and loading it runs none of its code
# (no global constructors).
#
#   cmake -DLIBRARY=<path> [-DSYMBOLS=<path>] [-DNM=<nm>] [-DREADELF=<readelf>] [-DOBJDUMP=<objdump>]
#         -P cmake/CheckExports.cmake
#
# ELF libraries are read with nm and readelf, PE DLLs with objdump and nm. A
# stripped DLL's symbol table is read from SYMBOLS, its separate debug file
# (objcopy --only-keep-debug). Every problem found is listed; the script fails
# when there is any.
cmake_minimum_required(VERSION 3.25)

set(EXPECTED_EXPORTS CreateInstance ReleaseInstance)

# Symbols the GNU linker defines itself; older binutils export some of them from
# every shared library. They are no code of ours.
set(LINKER_DEFINED_SYMBOLS __bss_start _edata _end _init _fini)

set(CHECK_NAME CheckExports)
include(${CMAKE_CURRENT_LIST_DIR}/CheckTools.cmake)

# Appends to `problems` (in the caller) a line saying which names differ from the
# expected exports, if any do.
function(compare_exports found what)
  set(extra ${found})
  list(REMOVE_ITEM extra ${EXPECTED_EXPORTS})
  set(missing ${EXPECTED_EXPORTS})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  if(extra)
    list(APPEND problems "exports ${what} beyond the two entry points: ${extra}")
  endif()
  if(missing)
    list(APPEND problems "does not export ${what}: ${missing}")
  endif()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

# Splits `nm --format=posix` output into lists `<prefix>_names` and `<prefix>_types`.
function(parse_nm output prefix)
  string(REPLACE "\n" ";" lines "${output}")
  set(names "")
  set(types "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([A-Za-z]) ")
      list(APPEND names "${CMAKE_MATCH_1}")
      list(APPEND types "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${prefix}_names "${names}" PARENT_SCOPE)
  set(${prefix}_types "${types}" PARENT_SCOPE)
endfunction()

# Reads the full symbol table with `nm` into `full_names` (in the caller) and
# appends to `problems` every compiler-made static-initialisation function, named
# by `pattern`.
function(check_constructor_symbols nm library pattern)
  run_tool(full ${nm} --format=posix "${library}")
  parse_nm("${full}" full)
  if(NOT full_names)
    list(APPEND problems "has no symbol table (stripped?), so its constructors cannot be checked")
  endif()
  foreach(name IN LISTS full_names)
    if(name MATCHES "${pattern}")
      list(APPEND problems "has the global constructor ${name}")
    endif()
  endforeach()
  set(full_names "${full_names}" PARENT_SCOPE)
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

function(check_elf library)
  find_tool(nm "${NM}" nm)
  find_tool(readelf "${READELF}" readelf)
  set(problems "")

  # Exports: the defined symbols of the dynamic symbol table.
  #   T, W, i  functions: must be exactly the two entry points;
  #   u        GNU unique objects: they keep the library loaded after dlclose;
  #   other    any exported object: a global of ours or of the standard
  #            library (whose headers declare their typeinfo and vtables
  #            visible) leaking out.
  run_tool(dynamic ${nm} -D --defined-only --format=posix "${library}")
  parse_nm("${dynamic}" dynamic)
  set(functions "")
  foreach(name type IN ZIP_LISTS dynamic_names dynamic_types)
    if(name IN_LIST LINKER_DEFINED_SYMBOLS)
      continue()
    elseif(type MATCHES "^[TWi]$")
      list(APPEND functions "${name}")
    elseif(type STREQUAL "u")
      list(APPEND problems "exports the GNU unique symbol ${name}, which keeps the library from unloading")
    else()
      list(APPEND problems "exports the object ${name} (type ${type})")
    endif()
  endforeach()
  compare_exports("${functions}" "functions")

  # Global constructors, two ways, so that neither a renamed constructor nor an
  # unusual start-up file slips through:
  # 1. The compiler names each unit's static-initialisation function
  #    _GLOBAL__sub_I_<unit>; the full symbol table must have none.
  # 2. Every constructor, also one declared with __attribute__((constructor)), is
  #    an entry of .init_array. The only entry allowed is the start-up file's
  #    frame_dummy, which crtbegin.o labels __frame_dummy_init_array_entry.
  check_constructor_symbols(${nm} "${library}" "^_GLOBAL__sub_I_")

  set(allowed_entries 0)
  if("__frame_dummy_init_array_entry" IN_LIST full_names)
    set(allowed_entries 1)
  endif()
  run_tool(sections ${readelf} -S -W "${library}")
  # [18] .init_array  INIT_ARRAY  <address> <offset> <size> <entry size> ...
  if(sections MATCHES "\\] \\.init_array +INIT_ARRAY +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+) +([0-9a-f]+)")
    math(EXPR entries "0x${CMAKE_MATCH_1} / 0x${CMAKE_MATCH_2}")
    if(entries GREATER allowed_entries)
      list(APPEND problems "has ${entries} .init_array entries, of which the start-up file accounts for ${allowed_entries} (frame_dummy)")
    endif()
  endif()

  set(problems "${problems}" PARENT_SCOPE)
endfunction()

function(check_pe library)
  find_tool(objdump "${OBJDUMP}" i686-w64-mingw32-objdump x86_64-w64-mingw32-objdump objdump)
  find_tool(nm "${NM}" i686-w64-mingw32-nm x86_64-w64-mingw32-nm nm)
  set(problems "")

  # Exports: the names of the export table, listed by objdump -p as
  #   [Ordinal/Name Pointer] Table
  #   	[   0] CreateInstance
  # A decorated name (CreateInstance@0, _CreateInstance) does not match.
  run_tool(headers ${objdump} -p "${library}")
  pe_export_names(exports "${headers}")
  compare_exports("${exports}" "names")

  # The engine is imported by the name of the real engine library, so that the
  # real OrvoRTCSdk.dll can take the stand-in's place.
  if(NOT headers MATCHES "DLL Name: OrvoRTCSdk\\.dll")
    list(APPEND problems "does not import the engine as OrvoRTCSdk.dll")
  endif()

  # Global constructors: the compiler's _GLOBAL__sub_I_<unit> functions in the COFF
  # symbol table (i686 adds a leading underscore). Constructors under other names
  # would show as further entries of the .ctors list; that count is not checked yet.
  set(symbols "${library}")
  if(SYMBOLS)
    set(symbols "${SYMBOLS}")
  endif()
  check_constructor_symbols(${nm} "${symbols}" "^_?_GLOBAL__sub_I_")

  set(problems "${problems}" PARENT_SCOPE)
endfunction()

if(NOT LIBRARY)
  message(FATAL_ERROR "CheckExports: pass -DLIBRARY=<path to the built library>")
endif()
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "CheckExports: ${LIBRARY} does not exist")
endif()

file(READ "${LIBRARY}" magic LIMIT 4 HEX)
if(magic STREQUAL "7f454c46")
  check_elf("${LIBRARY}")
elseif(magic MATCHES "^4d5a")
  check_pe("${LIBRARY}")
else()
  message(FATAL_ERROR "CheckExports: ${LIBRARY} is neither an ELF library nor a PE DLL")
endif()

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "CheckExports: ${LIBRARY}\n  ${listed}")
endif()
list(JOIN EXPECTED_EXPORTS " and " expected)
message(STATUS "CheckExports: ${LIBRARY} exports exactly ${expected} and has no global constructors")
