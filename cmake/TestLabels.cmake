# CTest labels: each test case gets one, from where it lives, so a case added
# later is labelled without anyone editing this file.
#
#   e2e        a case in tests/e2e/ (the real executable, scripted runs)
#   long       a case in tests/long/, or of a suite whose name holds "Soak"
#              (soak runs: outside scripts/test.sh; run them with ctest -L long)
#   offscreen  a case of a suite whose name holds "Offscreen" (OpenGL through
#              EGL, checked in pixels)
#   unit       every other case, the layering check and the benchmarks' smoke runs
#
# scripts/test.sh runs unit, offscreen and e2e in the sanitizer build and unit in
# the Release build. COST makes a cold run (no timings from an earlier run) start
# the end-to-end runs first and the offscreen cases next, so the longest runs do
# not come last and leave a core idle; after one run CTest orders by the times
# it measured.
#
# The cases of a GoogleTest program are only known when CTest lists them, so the
# labels are given then: bx_label_tests(TARGET FOLDER) adds a script that CTest
# reads after the program's discovered cases.
if(CMAKE_SCRIPT_MODE_FILE OR NOT CMAKE_PROJECT_NAME)
  # In CTest: label the cases discovered from one program of tests/FOLDER.
  function(bx_label_discovered folder)
    foreach(test IN LISTS ARGN)
      # The suite: everything before the first '.', with any instance prefix.
      string(REGEX REPLACE "\\..*$" "" suite "${test}")
      if(folder STREQUAL "long" OR suite MATCHES "Soak")
        set(label long)
        set(cost 1000)
      elseif(folder STREQUAL "e2e")
        set(label e2e)
        set(cost 1000)
      elseif(suite MATCHES "Offscreen")
        set(label offscreen)
        set(cost 100)
      else()
        set(label unit)
        set(cost 1)
      endif()
      set_tests_properties("${test}" PROPERTIES LABELS ${label} COST ${cost})
    endforeach()
  endfunction()
  return()
endif()

function(bx_label_tests target folder)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${script}
    "include([==[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]==])\n"
    "bx_label_discovered([==[${folder}]==] \${${target}_TESTS})\n")
  # After the discovery script gtest_discover_tests added, which sets TARGET_TESTS.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
