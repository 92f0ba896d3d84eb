# Binds lumo_media to an engine DLL built with Microsoft's compiler: the g++
# names that lumo_media imports from OrvoRTCSdk.dll are mapped to the engine's
# Microsoft decorations by an alias import library, made here by mingw's dlltool
# from a module-definition file whose lines read `g++-name == Microsoft-name`.
# cmake/engine_binding.py writes that file from a vendor DLL's export table.
#
# Defines the target lumo_engine that lumo_media links, and builds the
# Microsoft-ABI stand-in engine (simengine/msabi) beside the library.
set(LUMO_ENGINE_DEF ${PROJECT_SOURCE_DIR}/cmake/OrvoRTCSdk.def
    CACHE FILEPATH "Module-definition file binding lumo_media to the engine DLL's Microsoft names")
if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL NAMES i686-w64-mingw32-dlltool dlltool REQUIRED)
endif()

set(alias_library ${PROJECT_BINARY_DIR}/libOrvoRTCSdk-msabi.a)
add_custom_command(
  OUTPUT ${alias_library}
  COMMAND ${CMAKE_DLLTOOL} -d ${LUMO_ENGINE_DEF} -l ${alias_library} -D OrvoRTCSdk.dll
  DEPENDS ${LUMO_ENGINE_DEF}
  COMMENT "dlltool: alias import library for OrvoRTCSdk.dll from ${LUMO_ENGINE_DEF}"
  VERBATIM)
add_custom_target(lumo_engine_binding DEPENDS ${alias_library})

add_library(lumo_engine INTERFACE)
target_include_directories(lumo_engine INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_link_libraries(lumo_engine INTERFACE ${alias_library})
add_dependencies(lumo_engine lumo_engine_binding)

add_subdirectory(${PROJECT_SOURCE_DIR}/simengine/msabi ${PROJECT_BINARY_DIR}/simengine-msabi)
# The Microsoft-ABI tap, built the same way, between lumo_media.dll and that stand-in.
add_subdirectory(${PROJECT_SOURCE_DIR}/tap/msabi ${PROJECT_BINARY_DIR}/tap-msabi-objects)
