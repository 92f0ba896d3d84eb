# lumo-c-host built with clang-cl for the Microsoft ABI (build-msvc-host.sh), run
# under wine on the production chain: lumo_media_c.dll, the shipped lumo_media.dll
# and the Microsoft-ABI stand-in OrvoRTCSdk.dll, all in bin/.
set(LUMO_MSVC_HOST ${PROJECT_BINARY_DIR}/bin/lumo-c-host-msvc.exe)
set(host_sources LumoCHost.c EngineControl.c EngineControl.h HostPlatform.c HostPlatform.h MsvcEntry.c)
list(TRANSFORM host_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_custom_command(
  OUTPUT ${LUMO_MSVC_HOST}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-msvc-host.sh ${LUMO_MSVC_HOST} ${LUMO_GENERATED_DIR}
  DEPENDS ${host_sources} ${CMAKE_CURRENT_LIST_DIR}/build-msvc-host.sh ${PROJECT_SOURCE_DIR}/capi/lumo_media_c.h
          ${LUMO_GENERATED_DIR}/capi/lumo_media_c_version.h
  COMMENT "clang-cl lumo-c-host-msvc.exe (Microsoft ABI)"
  VERBATIM)
add_custom_target(lumo_c_host_msvc ALL DEPENDS ${LUMO_MSVC_HOST})
add_dependencies(lumo_c_host_msvc lumo_media_c lumo_msvc_engine)

# The session, with the stand-in's own engine control; passes on exit status 0 and
# a transcript that shows the engine calls and the events from its thread.
add_test(NAME capi.MsvcHostSession
         COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DHOST=${LUMO_MSVC_HOST}
                 -P ${CMAKE_CURRENT_LIST_DIR}/RunHostSession.cmake
         WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
