# lumo-c-host built with clang-cl for the Microsoft ABI (build-msabi-host.sh), run
# under wine on the production chain: lumo_media_c.dll, the shipped lumo_media.dll
# and the Microsoft-ABI stand-in OrvoRTCSdk.dll, all in bin/.
set(LUMO_MSABI_HOST ${PROJECT_BINARY_DIR}/bin/lumo-c-host-msabi.exe)
set(host_sources LumoCHost.c EngineControl.c EngineControl.h HostPlatform.c HostPlatform.h MsabiEntry.c)
list(TRANSFORM host_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_custom_command(
  OUTPUT ${LUMO_MSABI_HOST}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-msabi-host.sh ${LUMO_MSABI_HOST} ${LUMO_GENERATED_DIR}
  DEPENDS ${host_sources} ${CMAKE_CURRENT_LIST_DIR}/build-msabi-host.sh ${PROJECT_SOURCE_DIR}/capi/lumo_media_c.h
          ${LUMO_GENERATED_DIR}/capi/lumo_media_c_version.h
  COMMENT "clang-cl lumo-c-host-msabi.exe (Microsoft ABI)"
  VERBATIM)
add_custom_target(lumo_c_host_msabi ALL DEPENDS ${LUMO_MSABI_HOST})
add_dependencies(lumo_c_host_msabi lumo_media_c lumo_msabi_engine)

# The session, with the stand-in's own engine control; passes on exit status 0 and
# a transcript that shows the engine calls and the events from its thread.
add_test(NAME capi.MsabiHostSession
         COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DHOST=${LUMO_MSABI_HOST}
                 -P ${CMAKE_CURRENT_LIST_DIR}/RunHostSession.cmake
         WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
