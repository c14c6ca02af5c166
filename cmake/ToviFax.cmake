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

# Where the build puts the modules. A module is looked for beside the binary whose code loads it
# only (a program, or libLinkwork.so); tests and benchmarks, which run from the build tree, name
# this folder themselves.
set(TOVIFAX_MODULE_DIR "${CMAKE_BINARY_DIR}/modules")

# The folder a program or shared library is built into, as a plain path (a copy's name cannot wait
# for generation): a program built beside another (RUNTIME_OUTPUT_DIRECTORY
# $<TARGET_FILE_DIR:other>) is in that one's folder.
function(tovifax_program_dir var program)
  get_target_property(type ${program} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    get_target_property(dir ${program} LIBRARY_OUTPUT_DIRECTORY)
  else()
    get_target_property(dir ${program} RUNTIME_OUTPUT_DIRECTORY)
  endif()
  if(dir MATCHES "^\\$<TARGET_FILE_DIR:([^>]+)>$")
    tovifax_program_dir(dir ${CMAKE_MATCH_1})
  elseif(NOT dir)
    get_target_property(dir ${program} BINARY_DIR)
  elseif(dir MATCHES "\\$<")
    message(FATAL_ERROR "${program}: the folder of the copies must be a plain path, not ${dir}")
  endif()
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

# tovifax_copy_beside(<program> <target> <name>): the file of a module or shared library, copied
# beside a program (or a shared library) under the given name. Each copy is a build output of its
# own that depends on the target's file, so a rebuilt module is copied again whether or not the
# program relinks. Programs built into the same folder share one copy.
function(tovifax_copy_beside program module name)
  tovifax_program_dir(dir ${program})
  set(copy "${dir}/${name}")
  get_property(beside GLOBAL PROPERTY "TOVIFAX_BESIDE_${copy}")
  if(NOT beside)
    set(beside "${module}_beside_${program}")
    add_custom_command(OUTPUT "${copy}"
      COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${module}>" "${copy}"
      DEPENDS ${module} "$<TARGET_FILE:${module}>"
      COMMENT "Copying ${module} beside ${program}"
      VERBATIM)
    add_custom_target(${beside} DEPENDS "${copy}")
    set_property(GLOBAL PROPERTY "TOVIFAX_BESIDE_${copy}" ${beside})
    # For the test that every copy is the module as last built (tests/scripts).
    set_property(GLOBAL APPEND PROPERTY TOVIFAX_MODULE_COPIES "${module}=${copy}")
  endif()
  add_dependencies(${program} ${beside})
endfunction()

# tovifax_modules_beside(<program> <module>...): the modules the code of a program (or of a shared
# library) loads at their first use, copied beside it.
function(tovifax_modules_beside program)
  foreach(module IN LISTS ARGN)
    tovifax_copy_beside(${program} ${module} "${module}${CMAKE_SHARED_MODULE_SUFFIX}")
  endforeach()
endfunction()

# tovifax_libraries_beside(<program> <library>...): the project's shared libraries a program links,
# copied beside it under the name the program asks the loader for. The programs look in their own
# folder first (CMAKE_BUILD_RPATH), so a program folder runs the copies that lie in it.
function(tovifax_libraries_beside program)
  foreach(library IN LISTS ARGN)
    tovifax_copy_beside(${program} ${library}
      "${CMAKE_SHARED_LIBRARY_PREFIX}${library}${CMAKE_SHARED_LIBRARY_SUFFIX}")
  endforeach()
endfunction()

# What every test program runs with: the offscreen Qt platform and, in the sanitizer builds, the
# sanitizers' options. Tests preload the fault-injection library into the programs they start,
# ahead of the runtime, and hold the address space to make an allocation fail, which must fail as
# the C library's does (a null, not an abort). Qt and the libraries under it are not built with the
# sanitizers: what they keep for the life of the process is no leak, and what their own calls to
# the C library do is ordered by their own futexes, which the thread checker cannot see; the
# suppression files name the rest. A child forked by a process with threads is let go on
# (die_after_fork=0) instead of ended by the checker at its first thread.
set(TOVIFAX_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
if(TOVIFAX_SANITIZE)
  list(APPEND TOVIFAX_TEST_ENVIRONMENT
    "ASAN_OPTIONS=verify_asan_link_order=0:allocator_may_return_null=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
endif()
if(TOVIFAX_TSAN)
  list(APPEND TOVIFAX_TEST_ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp:print_suppressions=0:die_after_fork=0:allocator_may_return_null=1:ignore_noninstrumented_modules=1")
endif()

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
  # A test program's own code carries line tables only (the failing line, a backtrace's frames),
  # not its variables, and is not optimised: with googletest and Qt together its sources are the
  # heaviest of the tree, and the full debug information and the optimiser cost them about half of
  # their compile time. The programs and libraries the tests run are built as they ship.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-g1;-O0>")
  # Client tests also put the client's process-wide state back after each test (tests/CMakeLists.txt).
  foreach(lib IN LISTS T_LIBS)
    if(lib MATCHES "^client_")
      target_link_libraries(${name} PRIVATE tovifax_client_test_state)
      break()
    endif()
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The discovery hands a list-valued property on cut into pieces: the environment is given to the
  # tests it found (the list it names <name>_TESTS) by a file CTest reads after its own.
  set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${environment_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${TOVIFAX_TEST_ENVIRONMENT}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
endfunction()

# tovifax_programs_below(<folder> <var>): the programs (executables built by default) of the folder
# and of every folder below it.
function(tovifax_programs_below dir var)
  set(programs "")
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(type STREQUAL "EXECUTABLE" AND NOT excluded)
      list(APPEND programs ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tovifax_programs_below("${subdir}" below)
    list(APPEND programs ${below})
  endforeach()
  set(${var} ${programs} PARENT_SCOPE)
endfunction()

# tovifax_outside_linkwork(<var> <lib>): <lib> for a program that does not load Linkwork, nothing
# for one that does, which takes the library's code from Linkwork, where it is absorbed whole
# (linkwork/net). For a static library that needs an absorbed one and is linked into programs of
# both kinds: the archive would otherwise add second copies to a program that loads Linkwork.
function(tovifax_outside_linkwork var lib)
  set(${var} "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TOVIFAX_LOADS_LINKWORK>>>:${lib}>" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/StringTable.cmake)
