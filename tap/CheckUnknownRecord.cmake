# A record of an unknown size through a tap on 32-bit Windows, under wine: the
# test tests/tap/abi/UnknownRecordTest.cpp (TEST) runs through the tap of TAP_DIR
# (tap/RunTestThroughTap.cmake). Its checks hold as without the tap, and the
# transcript records the leave with its result only.
include(${CMAKE_CURRENT_LIST_DIR}/RunTestThroughTap.cmake)
lumo_run_test_through_tap(recorded 4)
if(NOT recorded MATCHES "\n[0-9]+ t[0-9]+ listener[0-9]+\\.OnLeaveChannelResult\\(42\\)\n")
  message(FATAL_ERROR "the transcript does not record the leave with its result only")
endif()
