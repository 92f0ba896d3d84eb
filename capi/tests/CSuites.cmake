# The C interface's suites, written in C, drive the stand-in through the test kit's C control library lumo_sim_control (capi/testkit).
# lumo_c_suites(PREFIX C_LIBRARY CONTROL_LIBRARY SUITE...): the suites built against one C
# interface library and the test kit's control that goes with it, as tests PREFIX.<Suite>
# (remote/tests runs them through the broker, unchanged).
function(lumo_c_suites prefix c_library control_library)
  set(suites ${ARGN})
  set(here ${PROJECT_SOURCE_DIR}/capi/tests)
  set(check lumo_c_check_${prefix})
  add_library(${check} STATIC ${here}/Check.c ${here}/Fixture.c ${here}/Recorder.c)
  target_include_directories(${check} PUBLIC ${PROJECT_SOURCE_DIR} ${LUMO_GENERATED_DIR})
  target_link_libraries(${check} PUBLIC ${c_library} ${control_library})
  lumo_c_warnings(${check})
  # One executable per concern: <Name>Test.c becomes <prefix>_c_<name>_tests.
  foreach(suite IN LISTS suites)
    string(TOLOWER ${suite} name)
    set(executable ${prefix}_c_${name}_tests)
    if(prefix STREQUAL "capi")
      set(executable lumo_c_${name}_tests)
    endif()
    add_executable(${executable} ${here}/${suite}Test.c)
    target_link_libraries(${executable} PRIVATE ${check} Threads::Threads)
    lumo_c_warnings(${executable})
    add_test(NAME ${prefix}.${suite} COMMAND ${executable})
    if(suite STREQUAL "Commands")
      target_compile_definitions(${executable} PRIVATE LUMO_PROJECT_VERSION="${PROJECT_VERSION}")
    endif()
  endforeach()
endfunction()
