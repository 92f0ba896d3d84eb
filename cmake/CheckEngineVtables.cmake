# Checks engine/ in the Microsoft C++ ABI, the engine library's own, against the
# committed vtable orders: clang-cl compiles tests/abi/msabi/EngineVtableLayouts.cpp
# for i686-pc-windows-msvc and prints the vftable of every engine class
# (-fdump-vtable-layouts). Each class of the orders file must be there with exactly
# its listed slots, in order, and no other engine class may have a vftable.
#
#   cmake -DCLANG_CL=<clang-cl> -DSOURCE_DIR=<repository root> -DORDERS=<abi/engine_vtables.txt>
#         -DWORK_DIR=<scratch folder> -P cmake/CheckEngineVtables.cmake
#
# The dump stays in WORK_DIR/engine_vtables_msabi.txt. Every difference is listed;
# the script fails when there is any.
cmake_minimum_required(VERSION 3.25)

foreach(variable CLANG_CL SOURCE_DIR ORDERS WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckEngineVtables: -D${variable}=... is required")
  endif()
endforeach()

# Reads the orders file: the classes in `classes_out` in file order and, per class C,
# its slot names in `order_C` (in the caller's scope).
function(read_orders file classes_out)
  file(STRINGS "${file}" lines)
  set(classes "")
  set(current "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    elseif(line MATCHES "^\\[(.+)\\]$")
      set(current "${CMAKE_MATCH_1}")
      list(APPEND classes "${current}")
      set(order_${current} "")
    elseif(current STREQUAL "")
      message(FATAL_ERROR "CheckEngineVtables: slot '${line}' outside any class in ${file}")
    else()
      list(APPEND order_${current} "${line}")
    endif()
  endforeach()
  foreach(class IN LISTS classes)
    set(order_${class} "${order_${class}}" PARENT_SCOPE)
  endforeach()
  set(${classes_out} "${classes}" PARENT_SCOPE)
endfunction()

# Reads clang-cl's dump: the engine classes (namespace OrvoRTCSdk) with a vftable in
# `classes_out` and, per class C, the operation names of its slots in `layout_C`.
# A "VFTable for 'C' (N entries)." block lists "  i | signature" lines; the operation
# is the name right before the signature's first '(', a destructor's with its '~'.
function(read_dump file classes_out)
  file(STRINGS "${file}" lines)
  set(classes "")
  set(current "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^VFTable for 'OrvoRTCSdk::([A-Za-z0-9_]+)' \\(([0-9]+) entr(y|ies)\\)\\.$")
      set(current "${CMAKE_MATCH_1}")
      set(count_${current} "${CMAKE_MATCH_2}")
      list(APPEND classes "${current}")
      set(layout_${current} "")
    elseif(NOT current STREQUAL "" AND line MATCHES "^ *([0-9]+) \\| ")
      list(LENGTH layout_${current} expected_index)
      set(index "${CMAKE_MATCH_1}")
      string(REGEX MATCH "([A-Za-z0-9_~]+)\\(" name "${line}")
      set(name "${CMAKE_MATCH_1}")
      if(name STREQUAL "" OR NOT index EQUAL expected_index)
        message(FATAL_ERROR "CheckEngineVtables: unreadable slot of ${current}: ${line}")
      endif()
      list(APPEND layout_${current} "${name}")
    else()
      set(current "")
    endif()
  endforeach()
  foreach(class IN LISTS classes)
    list(LENGTH layout_${class} read)
    if(NOT read EQUAL count_${class})
      message(FATAL_ERROR "CheckEngineVtables: ${class} announces ${count_${class}} entries, ${read} read")
    endif()
    set(layout_${class} "${layout_${class}}" PARENT_SCOPE)
  endforeach()
  set(${classes_out} "${classes}" PARENT_SCOPE)
endfunction()

# Appends to `problems` (caller's scope) each slot where `layout` and `order` differ.
function(compare_class class layout order)
  list(LENGTH layout layout_length)
  list(LENGTH order order_length)
  set(found "")
  if(NOT layout_length EQUAL order_length)
    list(APPEND found "${class}: ${layout_length} slots, committed ${order_length}")
  endif()
  set(longer ${layout_length})
  if(order_length GREATER layout_length)
    set(longer ${order_length})
  endif()
  foreach(index RANGE 1 ${longer})
    math(EXPR index "${index} - 1")
    set(actual "(none)")
    set(committed "(none)")
    if(index LESS layout_length)
      list(GET layout ${index} actual)
    endif()
    if(index LESS order_length)
      list(GET order ${index} committed)
    endif()
    if(NOT actual STREQUAL committed)
      list(APPEND found "${class}: slot ${index} is ${actual}, committed ${committed}")
    endif()
  endforeach()
  if(found)
    set(problems ${problems} ${found} PARENT_SCOPE)
  else()
    message(STATUS "${class}: ${layout_length} slots as committed")
  endif()
endfunction()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(dump "${WORK_DIR}/engine_vtables_msabi.txt")
execute_process(
  COMMAND "${CLANG_CL}" --target=i686-pc-windows-msvc /c /GS- /GR- /std:c++20 -Xclang -fdump-vtable-layouts
          "-I${SOURCE_DIR}" "/Fo${WORK_DIR}/EngineVtableLayouts.obj" --
          "${SOURCE_DIR}/tests/abi/msabi/EngineVtableLayouts.cpp"
  OUTPUT_FILE "${dump}"
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckEngineVtables: clang-cl failed (${result}):\n${errors}")
endif()

read_orders("${ORDERS}" committed_classes)
read_dump("${dump}" dumped_classes)
set(problems "")
foreach(class IN LISTS committed_classes)
  if(class IN_LIST dumped_classes)
    compare_class(${class} "${layout_${class}}" "${order_${class}}")
  else()
    list(APPEND problems "${class}: no vftable in the dump")
  endif()
endforeach()
foreach(class IN LISTS dumped_classes)
  if(NOT class IN_LIST committed_classes)
    list(APPEND problems "${class}: a vftable without a committed order")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "CheckEngineVtables: the Microsoft layout of engine/ differs from ${ORDERS}:\n  ${listed}\n"
                      "(clang-cl's dump: ${dump})")
endif()
message(STATUS "CheckEngineVtables: every engine class's Microsoft vftable matches ${ORDERS}")
