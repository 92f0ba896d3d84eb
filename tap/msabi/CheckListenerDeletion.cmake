# The engine deleting its listener through the Microsoft-ABI tap, under wine: the
# Microsoft-ABI destructor-slot test (tests/msabi/DestructorSlotTest.cpp), whose
# manager the stand-in destroys with `delete` (flags 1) and in place (flags 0),
# runs through the tap of TAP_DIR (tap/RunTestThroughTap.cmake). The tap's relay
# passes each deletion, flags and all, to the manager: the test's checks of the
# stand-in's trace hold as without the tap, and the transcript records both.
include(${CMAKE_CURRENT_LIST_DIR}/../RunTestThroughTap.cmake)
lumo_run_test_through_tap(recorded 2)
foreach(flags 1 0)
  if(NOT recorded MATCHES "\n[0-9]+ t[0-9]+ listener[0-9]+\\.DeletingDestructorSlot\\(${flags}\\)\n")
    message(FATAL_ERROR "the transcript does not record the deletion with flags ${flags}")
  endif()
endforeach()
