# The label "threads": the tests that run a threaded path of the program,
# which `scripts/test --threads` runs under ThreadSanitizer (`ctest -L
# threads`). Each kind of threaded run is among them at least once; a new
# test of a thread's path joins by its suite, or by a line here.

# GoogleTest's filters (suite.case, * for any text) of the cases, each
# with the threads it runs.
set(ARBOLITH_THREADED_TESTS
  # The scene's writer thread and the record formers, in process.
  "TextStream.*"
  "SceneWriter.*"
  # The writer thread alone (the scene's and a .glb's) and the ordered
  # crew on its own, of one to eight workers.
  "WriterThread.*"
  "Crew.*"
  # Complaints told from several threads at once, each a line of its own.
  "OutputFile.ComplaintsToldAtOnceFromThreads*"
  # The .obj's crew and the .glb's writer thread, in process, each
  # against the bytes written in place.
  "MeshWriters.*"
  "ObjWriter.AShapeAfterTheCrewStarted*"
  # Every path (writer, formers, walk ahead; and each refused) against
  # one thread's bytes, and the random seeds on one to five processors.
  "Paths.*"
  "Paths/RandomSeeds.*"
  # The drawing on a thread of its own, fed by the walk, against the
  # walk's own: random seeds, starvation, stops, the watch and fallbacks.
  "Split.*"
  # The program's whole runs: its edges, and the rows of the golden table
  # whose plant starts threads in process and as a process (every other
  # row's plant is written within one batch, on the thread that draws).
  "Program.*"
  "Edges.*"
  "Table/*Runs.*/turns_and_scales"
  "Table/*Runs.*/three_levels_of_scale"
  "Table/*Runs.*/headings_growing_by_level"
  "Table/*Runs.*/shrinking_to_the_smallest_subnormal"
  # The mesh and export runs: a .glb and an .obj beside the scene, their
  # failed writes and stops beside the drawing.
  "ScriptedRun.*"
  # The L-system run, its stochastic plant on one to five processors.
  "LSystemRun.*"
  # The program under each plan the environment forces: no thread, the
  # record formers, the walk ahead, small batches, the mesh files' threads.
  "PlanOverrides.*"
  # The book turtle on a thread of its own beside the L-system's walk.
  "BookTurtleThread.*"
  "LSystemSplit.*"
)
# What ThreadSanitizer cannot run among them: a limit on the address
# space binds its shadow memory, and the shadow counts in the peak. And a
# mesh writer begun again for every allocation refused in turn, some
# thirty whole writers, which would take the step more time than the
# rest of the mesh writers' cases together; their crew and writer thread
# run in the cases above.
set(ARBOLITH_THREADED_EXCEPT
  "Edges.NoAddressSpaceLimit*"
  "Program.PeakMemory*"
  "ScriptedRun.ShortMemory*"
  "ScriptedRun.AGrowthShortOfMemory*"
  "MeshWriters.ARefusedThreadOrBufferLeavesTheSameFile"
)

# Whether the case `name` matches one of the filters in the list `filters`.
function(arbolith_filter_matches name filters out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(filter IN LISTS ${filters})
    string(REPLACE "." "\\." regex "${filter}")
    string(REPLACE "*" ".*" regex "${regex}")
    if(name MATCHES "^${regex}$")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The waiting cases `waiting` (exact names) split into those labelled and
# the others, as lists in `threaded` and `others`.
function(arbolith_split_threaded waiting threaded others)
  set(t "")
  set(o "")
  foreach(test IN LISTS ${waiting})
    arbolith_filter_matches(${test} ARBOLITH_THREADED_TESTS in)
    arbolith_filter_matches(${test} ARBOLITH_THREADED_EXCEPT out)
    if(in AND NOT out)
      list(APPEND t ${test})
    else()
      list(APPEND o ${test})
    endif()
  endforeach()
  set(${threaded} "${t}" PARENT_SCOPE)
  set(${others} "${o}" PARENT_SCOPE)
endfunction()
