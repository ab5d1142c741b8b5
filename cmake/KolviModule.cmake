# One library per module folder. Sources are every .cpp below the folder except tests
# (*Tests.cpp), benchmarks (Benchmarks/), fuzz targets (Fuzz/, built only by the fuzz tree), the
# replaced global operators (GlobalOperators/) and a program's entry (main.cpp), which its
# executable builds.
# Tests build into one executable per module; *ConcurrencyTests.cpp build into a second one
# that the ThreadSanitizer run uses. Benchmarks that count heap allocations (Benchmarks/HeapCounted/,
# which replaces the C library's malloc family with counting wrappers) build into an executable
# of their own, so the other benchmarks, and the C library's malloc they compare against, run
# on the unwrapped functions. Every executable of the project links through
# kolvi_executable so that the replaced global operators are linked exactly where they belong.

add_compile_options(-Wall -Wextra -ffp-contract=off)
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|aarch64|arm64")
  message(FATAL_ERROR "Kolvi builds for little-endian 64-bit hosts only")
endif()
# The lock-free containers need the 16-byte compare-and-swap as an inline instruction.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options(-mcx16)
endif()
if(KOLVI_SANITIZE)
  add_compile_options(-fsanitize=${KOLVI_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KOLVI_SANITIZE})
  if(KOLVI_SANITIZE MATCHES "undefined")
    # Outside gcc's undefined group (clang's holds it): a float out of an integer's range (NaN above
    # all) cast to it.
    add_compile_options(-fsanitize=float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The code asks gcc's macros which sanitizer it runs under; clang 14 answers only through
    # __has_feature, so its trees define the same macros (the standard library reads either).
    if(KOLVI_SANITIZE MATCHES "address")
      add_compile_definitions(__SANITIZE_ADDRESS__=1)
    endif()
    if(KOLVI_SANITIZE MATCHES "thread")
      add_compile_definitions(__SANITIZE_THREAD__=1)
    endif()
    if(KOLVI_SANITIZE MATCHES "undefined")
      # Leaves one check out of the rapidjson headers (see the list for why).
      add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/rapidjson-ubsan-ignorelist.txt)
    endif()
  endif()
endif()

include(GoogleTest)
add_custom_target(kolvi_concurrency_tests)

# kolvi_executable(target) links the replaced global allocation operators, left out of
# sanitizer builds so that the sanitizer's own allocator sees every block.
# Under AddressSanitizer every executable also keeps the shared libraries it loads to the end
# (see KeepSharedLibrariesLoaded.cpp).
if(KOLVI_SANITIZE MATCHES "address")
  add_library(kolvi_keep_libraries_loaded OBJECT ${CMAKE_CURRENT_LIST_DIR}/KeepSharedLibrariesLoaded.cpp)
  # The leak check's options for every test (scripts/run-fuzz.sh gives the fuzz targets the same).
  # The check reads each thread's dynamic thread-local blocks from the thread's own table instead of
  # recording them as __tls_get_addr hands them out: with this glibc that record can hold a bogus
  # range for a loaded library's block, and the check's tracer then crashed scanning it after every
  # test had passed.
  set(KOLVI_LSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0")
endif()
function(kolvi_executable target)
  if(TARGET kolvi_global_operators AND NOT KOLVI_SANITIZE)
    target_link_libraries(${target} PRIVATE kolvi_global_operators)
  endif()
  if(TARGET kolvi_keep_libraries_loaded)
    target_link_libraries(${target} PRIVATE kolvi_keep_libraries_loaded)
  endif()
endfunction()

# kolvi_test_executable(<name> <module target> <label> sources...)
function(kolvi_test_executable name module label)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${module} kolvi_testing GTest::gtest_main GTest::gmock)
  kolvi_executable(${name})
  # Under AddressSanitizer, leaks inside system libraries are suppressed by one list, silently (the
  # tests read what the programs they start print); those programs inherit it.
  set(properties LABELS ${label})
  if(KOLVI_SANITIZE MATCHES "address")
    list(APPEND properties ENVIRONMENT "LSAN_OPTIONS=${KOLVI_LSAN_OPTIONS}")
  endif()
  # The test driver starts the costliest tests first; a clean tree has no timings of an earlier
  # run, so a folder of long cases sets KOLVI_TEST_COST to start them ahead of the short ones
  # instead of leaving them to the end of the run.
  if(DEFINED KOLVI_TEST_COST)
    list(APPEND properties COST ${KOLVI_TEST_COST})
  endif()
  # A hung test fails on its own time limit instead of holding up the whole run: a case gets five
  # minutes (a folder whose cases are longer sets KOLVI_CASE_TIMEOUT), a whole executable (the
  # sanitizer runs) twenty.
  if(NOT DEFINED KOLVI_CASE_TIMEOUT)
    set(KOLVI_CASE_TIMEOUT 300)
  endif()
  if(KOLVI_TEST_PER_CASE)
    gtest_discover_tests(${name} PROPERTIES ${properties} TIMEOUT ${KOLVI_CASE_TIMEOUT} DISCOVERY_TIMEOUT 60)
  elseif(NOT DEFINED KOLVI_WHOLE_RUN_SHARDS OR KOLVI_WHOLE_RUN_SHARDS LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${properties} TIMEOUT 1200)
    set_property(TARGET ${name} PROPERTY KOLVI_WHOLE_RUNS ${name})
  else()
    # A folder whose whole run outlasts the others by far (KOLVI_WHOLE_RUN_SHARDS) runs in that
    # many shards side by side; the test framework deals the cases out by the shard variables.
    math(EXPR last_shard "${KOLVI_WHOLE_RUN_SHARDS} - 1")
    set(runs "")
    foreach(shard RANGE ${last_shard})
      add_test(NAME ${name}.shard${shard} COMMAND ${name})
      set_tests_properties(${name}.shard${shard} PROPERTIES ${properties} TIMEOUT 1200)
      set_property(TEST ${name}.shard${shard} APPEND PROPERTY ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${KOLVI_WHOLE_RUN_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
      list(APPEND runs ${name}.shard${shard})
    endforeach()
    set_property(TARGET ${name} PROPERTY KOLVI_WHOLE_RUNS ${runs})
  endif()
endfunction()

# kolvi_benchmark_executable(<name> <module target> sources...)
function(kolvi_benchmark_executable name module)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${module} kolvi_testing kolvi_benchmark_main)
  kolvi_executable(${name})
endfunction()

# kolvi_module(<target> [DEPS libs...] [FOLDERS folders...] [EXCLUDE folders...])
# FOLDERS takes the sources of those subfolders only; EXCLUDE leaves those subfolders out (a
# subfolder that is a module of its own).
function(kolvi_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;FOLDERS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_FOLDERS)
    set(all_sources "")
    foreach(folder IN LISTS ARG_FOLDERS)
      file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${dir}/${folder}/*.cpp)
      list(APPEND all_sources ${folder_sources})
    endforeach()
  else()
    file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER all_sources EXCLUDE REGEX "^${dir}/${folder}/")
  endforeach()
  set(sources "")
  set(tests "")
  set(concurrency_tests "")
  set(benchmarks "")
  set(counted_benchmarks "")
  foreach(src IN LISTS all_sources)
    file(RELATIVE_PATH relative ${dir} ${src})
    if(relative MATCHES "(^|/)Fuzz/")
      continue()
    elseif(src MATCHES "/Benchmarks/HeapCounted/")
      list(APPEND counted_benchmarks ${src})
    elseif(src MATCHES "/Benchmarks/")
      list(APPEND benchmarks ${src})
    elseif(src MATCHES "ConcurrencyTests\\.cpp$")
      list(APPEND concurrency_tests ${src})
    elseif(src MATCHES "Tests\\.cpp$")
      list(APPEND tests ${src})
    elseif(NOT src MATCHES "/GlobalOperators/" AND NOT src MATCHES "/main\\.cpp$")
      list(APPEND sources ${src})
    endif()
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} ${scope} ${ARG_DEPS} Threads::Threads)

  # One label a test: "threads" for every concurrency test (the ThreadSanitizer run takes
  # those), "unit" for the rest.
  if(tests AND KOLVI_TESTS)
    kolvi_test_executable(${target}_tests ${target} unit ${tests})
  endif()
  if(concurrency_tests AND KOLVI_TESTS)
    kolvi_test_executable(${target}_concurrency_tests ${target} threads ${concurrency_tests})
    add_dependencies(kolvi_concurrency_tests ${target}_concurrency_tests)
  endif()
  if(benchmarks AND KOLVI_BENCHMARKS)
    kolvi_benchmark_executable(${target}_benchmarks ${target} ${benchmarks})
  endif()
  if(counted_benchmarks AND KOLVI_BENCHMARKS)
    kolvi_benchmark_executable(${target}_counted_benchmarks ${target} ${counted_benchmarks})
  endif()
endfunction()
