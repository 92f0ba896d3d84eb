# Installation and the CMake package LumoMedia.
#
#   cmake --install <build> --prefix <dir>                      the product
#   cmake --install <build> --prefix <dir> --component testkit  the stand-in engine
#
# On x86_64 Linux a 64-bit install (components lumo_media and testkit, without
# component broker) and a 32-bit one into lib32/ (preset install-linux32) share a
# prefix: the 64-bit client, with no broker beside it, starts lib32/lumo_media_broker
# (./dev.sh install PREFIX --with-32-bit-broker). A Windows install takes both
# clients: the win32 build's, and the win64-client build's in bin/x64/.
#
# The product is the library, its headers under include/lumo_media/ (hosts keep the
# source tree's include names: #include "manager/RtcManager.h"), the package
# configuration and pkg-config files; on Windows also the mingw runtime DLLs that
# lumo_media.dll imports, beside it; where it is built, the brokered client
# lumo_media_remote with lumo_media_broker beside it. It carries no file under the
# engine's name.
# The test kit (the stand-in engine with simengine/SimControl.h, and its C view
# lumo_sim_control with capi/testkit/SimControlC.h) is a component of its own,
# left out of a default install and installed under lib/lumo_media/testkit/, where
# nobody mistakes it for the engine. It carries the tap too, under the engine's
# name in a folder of its own, lib/lumo_media/tap/, and lumo-replay and
# lumo-trace in bin/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LUMO_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/lumo_media)
# The test kit's folder, relative to the library folder.
set(LUMO_TESTKIT_SUBDIR lumo_media/testkit)
set(LUMO_TESTKIT_DIR ${CMAKE_INSTALL_LIBDIR}/${LUMO_TESTKIT_SUBDIR})
set(LUMO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/LumoMedia)
set(LUMO_TAP_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/lumo_media/tap)

# A 64-bit Windows build, the client alone, installs into the prefix of a 32-bit
# Windows install: lumo_media_remote.dll into bin/x64/, from where it starts the
# 32-bit bin/lumo_media_broker.exe beside lumo_media.dll, its import library into
# lib/x64/, and the test kit's lumo_sim_control_remote.dll into the test kit's x64/.
if(LUMO_REMOTE_CLIENT_ONLY)
  install(TARGETS lumo_media_remote
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}/x64 COMPONENT lumo_media
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/x64 COMPONENT lumo_media)
  install(TARGETS lumo_sim_control_remote
          RUNTIME DESTINATION ${LUMO_TESTKIT_DIR}/x64 COMPONENT testkit EXCLUDE_FROM_ALL
          ARCHIVE DESTINATION ${LUMO_TESTKIT_DIR}/x64 COMPONENT testkit EXCLUDE_FROM_ALL)
  return()
endif()

target_include_directories(lumo_media PUBLIC $<INSTALL_INTERFACE:${LUMO_INCLUDE_DIR}>)
if(TARGET OrvoRTCSdk)
  target_include_directories(OrvoRTCSdk PUBLIC $<INSTALL_INTERFACE:${LUMO_INCLUDE_DIR}>)
endif()
if(NOT WIN32)
  # The installed library finds the engine library beside it; failing that, the
  # test kit's stand-in when the test kit is installed, whoever loads the library
  # (a linked host, dlopen, Python's ctypes) and whatever the host links.
  set_target_properties(lumo_media PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/${LUMO_TESTKIT_SUBDIR}")
endif()

# Headers a host includes, by their source-tree names. events/queued/ holds the
# header-only QueuedListener's implementation, which hosts must not use directly.
# No header of events/internal/ is installed: RtcManager.h holds those types
# behind a pointer (cmake/CheckInstalledHeaders.cmake fails otherwise).
set(LUMO_PUBLIC_HEADERS
    entry/LumoMedia.h
    manager/RtcMediaManager.h
    manager/RtcManager.h
    events/RtcMediaEventListener.h
    events/RtcMediaEventListenerBase.h
    events/QueuedListener.h
    events/queued/Enqueuer.h
    events/queued/EventQueue.h
    events/queued/QueuedEvent.h
    events/queued/SinkProvider.h
    events/queued/WakeSignal.h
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
  install(FILES capi/testkit/SimControlC.h DESTINATION ${LUMO_INCLUDE_DIR}/capi/testkit COMPONENT testkit
          EXCLUDE_FROM_ALL)
  target_include_directories(lumo_sim_control PUBLIC $<INSTALL_INTERFACE:${LUMO_INCLUDE_DIR}>)
  install(TARGETS OrvoRTCSdk lumo_sim_control EXPORT LumoMediaTestkitTargets
          RUNTIME DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL
          LIBRARY DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL
          ARCHIVE DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL)
  # The g++ tap, the replay that runs a host on the stand-in against its
  # transcript, and lumo-trace, which writes a transcript as a trace.
  if(TARGET lumo_tap)
    install(TARGETS lumo_tap
            RUNTIME DESTINATION ${LUMO_TAP_INSTALL_DIR} COMPONENT testkit EXCLUDE_FROM_ALL
            LIBRARY DESTINATION ${LUMO_TAP_INSTALL_DIR} COMPONENT testkit EXCLUDE_FROM_ALL)
  endif()
  if(TARGET lumo-replay)
    install(TARGETS lumo-replay lumo-trace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT testkit
            EXCLUDE_FROM_ALL)
  endif()
else()
  # Bound to a Microsoft-ABI engine: the test kit is that build's stand-in engine
  # and its C control header, as files (the package's testkit component has the g++ one).
  install(FILES simengine/msabi/MsabiEngineControl.h DESTINATION ${LUMO_INCLUDE_DIR}/simengine/msabi COMPONENT testkit
          EXCLUDE_FROM_ALL)
  install(FILES ${LUMO_MSABI_ENGINE_DLL} DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL)
  # The Microsoft-ABI tap.
  if(LUMO_MSABI_TAP_DIR)
    install(FILES ${LUMO_MSABI_TAP_DIR}/OrvoRTCSdk.dll DESTINATION ${LUMO_TAP_INSTALL_DIR} COMPONENT testkit
            EXCLUDE_FROM_ALL)
  endif()
endif()

# The brokered form of the C interface: the client lumo_media_remote (the same
# capi/lumo_media_c.h) and lumo_media_broker beside it, where the client starts it
# from (never a search of PATH); the broker finds lumo_media_c, lumo_media and the
# engine beside itself. The test kit adds the stand-in's C control that reaches
# the stand-in inside the broker, lumo_sim_control_remote; the broker loads the
# test kit's lumo_sim_control from the test kit's folder.
if(TARGET lumo_media_remote)
  target_include_directories(lumo_media_remote PUBLIC $<INSTALL_INTERFACE:${LUMO_INCLUDE_DIR}>)
  install(TARGETS lumo_media_remote EXPORT LumoMediaTargets
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumo_media
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lumo_media
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lumo_media)
  if(WIN32)
    set(LUMO_BROKER_DIR ${CMAKE_INSTALL_BINDIR})
  else()
    set(LUMO_BROKER_DIR ${CMAKE_INSTALL_LIBDIR})
  endif()
  # A component of its own, in a default install: a 64-bit install beside a 32-bit
  # one leaves it out, so that its client starts the 32-bit broker.
  install(TARGETS lumo_media_broker RUNTIME DESTINATION ${LUMO_BROKER_DIR} COMPONENT broker)
  if(TARGET OrvoRTCSdk)
    target_include_directories(lumo_sim_control_remote PUBLIC $<INSTALL_INTERFACE:${LUMO_INCLUDE_DIR}>)
    if(NOT WIN32)
      # The client it reaches the broker through lies two folders up.
      set_target_properties(lumo_sim_control_remote PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
    endif()
    install(FILES remote/testkit/SimControlRemote.h DESTINATION ${LUMO_INCLUDE_DIR}/remote/testkit COMPONENT testkit
            EXCLUDE_FROM_ALL)
    install(TARGETS lumo_sim_control_remote EXPORT LumoMediaTestkitTargets
            RUNTIME DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL
            LIBRARY DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL
            ARCHIVE DESTINATION ${LUMO_TESTKIT_DIR} COMPONENT testkit EXCLUDE_FROM_ALL)
  endif()
endif()

# The mingw runtime DLLs that lumo_media.dll imports, beside it, so that copying
# bin/ ships a DLL that loads (cmake/ShippedDlls.cmake).
if(MINGW)
  install(FILES ${LUMO_MINGW_RUNTIME_FILES} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumo_media)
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

# pkg-config: each file names the prefix it is installed into (cmake --install
# --prefix, else CMAKE_INSTALL_PREFIX), so that its flags read <prefix>/include/...
# The prefix line is written at install time, in front of the configured rest.
foreach(kind IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(LUMO_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(LUMO_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
set(LUMO_PC_TESTKIT_RPATH "")
if(NOT WIN32)
  # The test kit's folder is private, so no loader searches it on its own.
  set(LUMO_PC_TESTKIT_RPATH " -Wl,-rpath,\${testkitdir}")
endif()
function(lumo_install_pkgconfig name component)
  set(body ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc.in)
  set(file ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc)
  configure_file(cmake/${name}.pc.in ${body} @ONLY)
  install(CODE "file(READ [[${body}]] body)
file(WRITE [[${file}]] \"prefix=\${CMAKE_INSTALL_PREFIX}\\n\${body}\")" COMPONENT ${component} ${ARGN})
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${component} ${ARGN})
endfunction()
lumo_install_pkgconfig(lumo_media lumo_media)
lumo_install_pkgconfig(lumo_media_c lumo_media)
if(TARGET lumo_media_remote)
  lumo_install_pkgconfig(lumo_media_remote lumo_media)
endif()
if(TARGET OrvoRTCSdk)
  lumo_install_pkgconfig(lumo_media_testkit testkit EXCLUDE_FROM_ALL)
  if(TARGET lumo_sim_control_remote)
    lumo_install_pkgconfig(lumo_media_remote_testkit testkit EXCLUDE_FROM_ALL)
  endif()
endif()
install(FILES CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT lumo_media)
