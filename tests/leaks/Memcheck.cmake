# valgrind memcheck over every test executable and the 1,000 Init/Uninit cycles:
# one CTest test per executable, named memcheck.<executable> and labelled
# memcheck (test preset leaks runs them, side by side; the dev test preset leaves
# them out). Any memory error or leak of the kinds definite, indirect or possible
# fails. The stand-in engine's deliberate leaks are suppressed by name in
# valgrind.supp. The test executables' own operator new
# (tests/support/AllocationFailure.cpp) stays in place, so that armed allocation
# failures still fail; memcheck watches the malloc beneath it.
find_program(LUMO_VALGRIND valgrind)
if(NOT LUMO_VALGRIND)
  message(STATUS "valgrind not found: no memcheck tests (./dev.sh leaks installs it)")
  return()
endif()

# --fair-sched=yes: valgrind runs one thread at a time, and by default hands the
# turn over unfairly, so that a thread that loops (a host thread swapping
# listeners while engine threads run) can keep it for long stretches and a run
# lasts as long as the handover happens to let it. Fair turns bound every run by
# the work its threads do.
set(LUMO_MEMCHECK_COMMAND
    ${LUMO_VALGRIND} --tool=memcheck --error-exitcode=99 --fair-sched=yes --leak-check=full
    --soname-synonyms=somalloc=nouserintercepts --keep-debuginfo=yes --show-leak-kinds=definite,indirect,possible
    --errors-for-leak-kinds=definite,indirect,possible --suppressions=${CMAKE_CURRENT_LIST_DIR}/valgrind.supp)

# memcheck.<target>: the executable of target under memcheck, with the arguments ARGN.
# The stress cases run one round each (LUMO_STRESS_ROUNDS), every stage and check
# of a round kept: memcheck looks for memory faults, not for races.
function(lumo_memcheck target)
  add_test(NAME memcheck.${target} COMMAND ${LUMO_MEMCHECK_COMMAND} $<TARGET_FILE:${target}> ${ARGN}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # The timeout only turns a hang into a failure.
  set_tests_properties(memcheck.${target} PROPERTIES LABELS memcheck TIMEOUT 1800 ENVIRONMENT LUMO_STRESS_ROUNDS=1)
endfunction()

# Every lumo_test_suite executable. Not the tap's host test (lumo_tap_host_tests):
# it counts allocations with an operator new of its own while the vendor library
# behind the tap allocates through libstdc++'s, which memcheck pairs as
# mismatched; the asan preset checks it instead.
get_property(suites DIRECTORY PROPERTY LUMO_TEST_SUITES)
foreach(suite IN LISTS suites)
  lumo_memcheck(${suite})
endforeach()
lumo_memcheck(lumo_init_cycles)
