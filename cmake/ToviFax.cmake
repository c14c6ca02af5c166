# Adds <dir> when it has a CMakeLists.txt; otherwise adds each immediate sub-folder of <dir> that has one,
# recursively, so that a new folder joins the build by carrying its own CMakeLists.txt.
function(tovifax_add_subdirs dir)
  set(abs "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  if(EXISTS "${abs}/CMakeLists.txt")
    add_subdirectory("${abs}" "${CMAKE_CURRENT_BINARY_DIR}/${dir}")
    return()
  endif()
  file(GLOB children RELATIVE "${abs}" "${abs}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${abs}/${child}")
      tovifax_add_subdirs("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# tovifax_modules_beside(<program> <module>...): the modules a program loads at their first use,
# built with it and copied beside it after each build, where they are looked for first.
function(tovifax_modules_beside program)
  add_dependencies(${program} ${ARGN})
  foreach(module IN LISTS ARGN)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${module}>" "$<TARGET_FILE_DIR:${program}>"
      VERBATIM)
  endforeach()
endfunction()

# tovifax_add_test(<name> [GUI] SOURCES ... LIBS ...): one GoogleTest program, discovered by CTest.
# Every test runs with its own fresh data, configuration and runtime folders (tests/TestState.h)
# and the offscreen Qt platform; GUI tests get a widget application object (QApplication)
# instead of a core one.
function(tovifax_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    set(test_main tovifax_test_main_gui)
  else()
    set(test_main tovifax_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock ${test_main})
  # Client tests also put the client's process-wide state back after each test.
  foreach(lib IN LISTS T_LIBS)
    if(lib MATCHES "^client_")
      target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/ClientTestState.cpp")
      target_link_libraries(${name} PRIVATE client_shell_settings)
      break()
    endif()
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 300)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/StringTable.cmake)
