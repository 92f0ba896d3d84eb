# Installation and the CMake package LumoMedia.
#
#   cmake --install <build> --prefix <dir>                      the product
#   cmake --install <build> --prefix <dir> --component testkit  the stand-in engine
#
# The product is the library, its headers under include/lumo_media/ (hosts keep the
# source tree's include names: #include "manager/RtcManager.h"), the package
# configuration and a pkg-config file; on Windows also the mingw runtime DLLs that
# lumo_media.dll imports, beside it. It carries no file under the engine's name.
# The test kit (the stand-in engine and simengine/SimControl.h) is a component of
# its own, left out of a default install and installed under lib/lumo_media/testkit/,
# where nobody mistakes it for the engine.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LUMO_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/lumo_media)
set(LUMO_TESTKIT_DIR ${CMAKE_INSTALL_LIBDIR}/lumo_media/testkit)
set(LUMO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/LumoMedia)

target_include_directories(lumo_media PUBLIC $<INSTALL_INTERFACE:${LUMO_INCLUDE_DIR}>)
if(TARGET OrvoRTCSdk)
  target_include_directories(OrvoRTCSdk PUBLIC $<INSTALL_INTERFACE:${LUMO_INCLUDE_DIR}>)
endif()
if(NOT WIN32)
  # The installed library finds the engine library beside it.
  set_target_properties(lumo_media PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# Headers a host includes, by their source-tree names. events/internal/ListenerSlot.h is
# internal: RtcManager.h needs it for a field's type only.
set(LUMO_PUBLIC_HEADERS
    entry/LumoMedia.h
    manager/RtcMediaManager.h
    manager/RtcManager.h
    events/RtcMediaEventListener.h
    events/RtcMediaEventListenerBase.h
    events/internal/ListenerSlot.h
    engine/OrvoEngine.h
    engine/OrvoEngineEventListener.h
    engine/OrvoExport.h
    engine/OrvoString.h
    engine/OrvoTypes.h)
foreach(header IN LISTS LUMO_PUBLIC_HEADERS)
  cmake_path(GET header PARENT_PATH folder)
  install(FILES ${header} DESTINATION ${LUMO_INCLUDE_DIR}/${folder} COMPONENT lumo_media)
endforeach()
install(FILES ${LUMO_GENERATED_DIR}/entry/LumoMediaVersion.h DESTINATION ${LUMO_INCLUDE_DIR}/entry
        COMPONENT lumo_media)

install(TARGETS lumo_media EXPORT LumoMediaTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumo_media
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lumo_media NAMELINK_COMPONENT lumo_media
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lumo_media)
if(TARGET OrvoRTCSdk)
  install(FILES simengine/SimControl.h DESTINATION ${LUMO_INCLUDE_DIR}/simengine COMPONENT testkit EXCLUDE_FROM_ALL)
  install(TARGETS OrvoRTCSdk EXPORT LumoMediaTestkitTargets
          RUNTIME DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL
          LIBRARY DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL
          ARCHIVE DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL)
else()
  # Bound to a Microsoft-ABI engine: the test kit is that build's stand-in engine
  # and its C control header, as files (the package's testkit component has the g++ one).
  install(FILES simengine/msvc/MsvcEngineControl.h DESTINATION ${LUMO_INCLUDE_DIR}/simengine/msvc COMPONENT testkit
          EXCLUDE_FROM_ALL)
  install(FILES ${LUMO_MSVC_ENGINE_DLL} DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL)
endif()

# The mingw runtime DLLs that lumo_media.dll imports, beside it, so that copying
# bin/ ships a DLL that loads.
if(MINGW)
  foreach(runtime IN ITEMS libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${runtime} is")
    endif()
    install(FILES ${path} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumo_media)
  endforeach()
endif()

install(EXPORT LumoMediaTargets NAMESPACE LumoMedia:: DESTINATION ${LUMO_PACKAGE_DIR} COMPONENT lumo_media)
if(TARGET OrvoRTCSdk)
  install(EXPORT LumoMediaTestkitTargets NAMESPACE LumoMedia:: DESTINATION ${LUMO_PACKAGE_DIR} COMPONENT testkit
          EXCLUDE_FROM_ALL)
endif()
configure_package_config_file(cmake/LumoMediaConfig.cmake.in ${PROJECT_BINARY_DIR}/LumoMediaConfig.cmake
                              INSTALL_DESTINATION ${LUMO_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/LumoMediaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
# A prefix of the other word size is refused with a version text that says so.
math(EXPR LUMO_PACKAGE_BITS "8 * ${CMAKE_SIZEOF_VOID_P}")
file(APPEND ${PROJECT_BINARY_DIR}/LumoMediaConfigVersion.cmake "
if(NOT CMAKE_SIZEOF_VOID_P STREQUAL \"${CMAKE_SIZEOF_VOID_P}\")
  math(EXPR _lumo_searching_bits \"8 * \${CMAKE_SIZEOF_VOID_P}\")
  set(PACKAGE_VERSION \"${PROJECT_VERSION}, built for ${LUMO_PACKAGE_BITS}-bit, not for this \${_lumo_searching_bits}-bit build\")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
")
install(FILES ${PROJECT_BINARY_DIR}/LumoMediaConfig.cmake ${PROJECT_BINARY_DIR}/LumoMediaConfigVersion.cmake
        DESTINATION ${LUMO_PACKAGE_DIR} COMPONENT lumo_media)

# pkg-config: relative to its own folder, so the prefix stays relocatable.
file(RELATIVE_PATH LUMO_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" LUMO_PC_TO_PREFIX "${LUMO_PC_TO_PREFIX}")
configure_file(cmake/lumo_media.pc.in ${PROJECT_BINARY_DIR}/lumo_media.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lumo_media.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT lumo_media)
install(FILES CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT lumo_media)
