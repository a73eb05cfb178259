# How the test command shares the processors it is given among the tests.
# Every test takes one of its "processors", but those that spend their
# time waiting (out a grace or a timer, on a program nobody reads, on a
# renderer that polls) rather than working: they take one of its "waits"
# instead, and so run beside the others. scripts/test hands ctest a file
# that offers both; ctest run without that file ignores them and runs
# -jN tests at once, as ever.

include(${CMAKE_CURRENT_LIST_DIR}/test_labels.cmake)

# The tests that mostly wait: alone on two processors, each takes at least
# twice its processor time.
set(ARBOLITH_WAITING_TESTS
  Install.RenderInAnyFolderAndFromAnyPrefix
  ScriptedRun.ShortMemoryIsToldAndNeverLeavesAHalfGlb
  Stops.AConsoleNobodyReadsDoesNotHoldAStop
  Stops.AStopWithoutAWakePipeIsHeardWhileWaitingForInput
  Stops.ASecondSignalAfterTheGraceEndsAStuckCloseAtOnce
  ProgramArguments.AnAnswerNobodyGotFailsAndAStopWhileItWaitsEndsByTheSignal
  Progress.ALongRunShowsOneLineThatRewritesItselfAndIsClearedAtTheEnd
  Render.TheCommandWritesAPngBesideThePlant
  Spawner.EveryRunIsCappedUnlessTheCallerLiftsTheCap
  Edges.NonBlockingStandardOutputLosesNoEcho
  Edges.NonBlockingStandardInputIsWaitedOn
)

# The longest tests and their seconds alone on two processors, so that a
# fresh build starts them first and no long one is left to run by itself
# at the end; once the suite has run, ctest goes by the times it measured.
set(ARBOLITH_LONG_TESTS
  ScriptedRun.ShortMemoryIsToldAndNeverLeavesAHalfGlb=6.4
  Install.RenderInAnyFolderAndFromAnyPrefix=5.7
  Stops.AConsoleNobodyReadsDoesNotHoldAStop=5.7
  Stops.TimeoutsTwoCopiesOfOneSignalEndInAWholeFile=4.5
  Stops.TheProcessorTimeLimitEndsInAWholeFile=3.9
  Stops.AStopWithoutAWakePipeIsHeardWhileWaitingForInput=3.4
  RunsTable.TheComparisonReadsEveryRowAsTheTestsDo=3.3
  Limits.EveryRefusedThreadFallsBackToTheSameBytes=3.1
  Limits.MemoryRunningShortIsToldAndNeverAWrongPlant=2.8
  ProgramArguments.AnAnswerNobodyGotFailsAndAStopWhileItWaitsEndsByTheSignal=2.6
  Stops.ASecondSignalAfterTheGraceEndsAStuckCloseAtOnce=2.3
  Progress.ALongRunShowsOneLineThatRewritesItselfAndIsClearedAtTheEnd=2.2
  Edges.NoAddressSpaceLimitEndsTheProgramWithASignal=2.1
  Trig.AMillionTurtleArgumentsAgreeWithMpfr=1.8
  Paths.LargePlantsGiveTheBytesOfOneThread=1.8
  Paths/RandomSeeds.GiveTheSameBytesOnEveryPath/0=1.6
  Paths/RandomSeeds.GiveTheSameBytesOnEveryPath/1=1.6
  Paths/RandomSeeds.GiveTheSameBytesOnEveryPath/2=1.6
  Paths/RandomSeeds.GiveTheSameBytesOnEveryPath/3=1.6
  Program.PeakMemoryDoesNotGrowWithThePlant=1.5
  Scripts.RefuseWhatTheyDoNotKnow=1.5
  NumberText.EveryGroupOfSixDecimalsAgreesWithExactReference=1.4
)

# The share of every test the calling folder has defined so far, and the
# cost of the long ones among them.
function(arbolith_share_processors)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(test IN_LIST ARBOLITH_WAITING_TESTS)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS waits:1)
    else()
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS processors:1)
    endif()
    foreach(long IN LISTS ARBOLITH_LONG_TESTS)
      string(REPLACE "=" ";" long "${long}")
      list(GET long 0 name)
      list(GET long 1 seconds)
      if(name STREQUAL test)
        set_tests_properties(${test} PROPERTIES COST ${seconds})
      endif()
    endforeach()
  endforeach()
endfunction()

# The same for GoogleTest's cases, found only once their program is built:
# the waiting ones and the others discovered apart, each with its share,
# and the costs set as ctest reads the cases in (it keeps the last value
# of a property, but adds every resource group it is given to those before).
function(arbolith_discover_shared_tests target)
  # Before 3.22 there is no TEST_FILTER: every case works, and none is
  # labelled (`scripts/test --threads` then finds no test, and fails).
  if(CMAKE_VERSION VERSION_LESS 3.22)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                         PROPERTIES ${ARGN} RESOURCE_GROUPS processors:1)
  else()
    # Five discoveries, each of its own cases: those that work and those
    # that wait, each labelled "threads" (test_labels.cmake) or not, and
    # the working ones the threads' label leaves out. GoogleTest's filter
    # is the cases it names, less those after the "-".
    arbolith_split_threaded(ARBOLITH_WAITING_TESTS waiting_threaded waiting_others)
    list(JOIN ARBOLITH_WAITING_TESTS ":" waiting)
    list(JOIN ARBOLITH_THREADED_TESTS ":" threaded)
    list(JOIN ARBOLITH_THREADED_EXCEPT ":" except)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${threaded}-${waiting}:${except}"
                         PROPERTIES ${ARGN} RESOURCE_GROUPS processors:1 LABELS threads)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${except}-${waiting}"
                         PROPERTIES ${ARGN} RESOURCE_GROUPS processors:1)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${waiting}:${threaded}"
                         PROPERTIES ${ARGN} RESOURCE_GROUPS processors:1)
    # An empty filter would be every case.
    if(waiting_threaded)
      list(JOIN waiting_threaded ":" filter)
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
                           PROPERTIES ${ARGN} RESOURCE_GROUPS waits:1 LABELS threads)
    endif()
    if(waiting_others)
      list(JOIN waiting_others ":" filter)
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
                           PROPERTIES ${ARGN} RESOURCE_GROUPS waits:1)
    endif()
  endif()
  set(costs "")
  foreach(long IN LISTS ARBOLITH_LONG_TESTS)
    string(REPLACE "=" ";" long "${long}")
    list(GET long 0 name)
    list(GET long 1 seconds)
    # A name of another program's (or of a case this build leaves out)
    # sets nothing: ctest passes over a name it does not know.
    string(APPEND costs "set_tests_properties(\"${name}\" PROPERTIES COST ${seconds})\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_costs.cmake)
  file(WRITE ${file} "${costs}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
