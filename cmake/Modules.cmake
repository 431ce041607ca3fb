include(CheckLinkerFlag)
# mold links the many test programs, each holding the whole game, three times faster than the default linker.
check_linker_flag(CXX "-fuse-ld=mold" GECKO_LINKER_MOLD)
if(GECKO_LINKER_MOLD)
  add_link_options(-fuse-ld=mold)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=mold)
endif()
# Debug information is most of each program's size; compressed it takes a third of the disk, for a little
# link time. (Left out where the linker or the tools that read it cannot.)
check_linker_flag(CXX "-Wl,--compress-debug-sections=zstd" GECKO_LINKER_ZSTD)
if(GECKO_LINKER_ZSTD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options("-Wl,--compress-debug-sections=zstd")
endif()

# Checked builds (clang): GECKO_SANITIZE=address,undefined puts every target under the sanitizers, a report
# ending the program; GECKO_FUZZ=ON also builds the libFuzzer programs of tools/fuzzing.
set(GECKO_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")
option(GECKO_FUZZ "Build the libFuzzer programs (clang)" OFF)
if(GECKO_SANITIZE)
  add_compile_options(-fsanitize=${GECKO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${GECKO_SANITIZE})
endif()
if(GECKO_FUZZ)
  # clang 14 cannot assemble coroutines built with both coverage and UBSan's function-type check.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

# Warnings are errors on our own code only.
# g++ 12 reports false -Wrestrict hits inside libstdc++'s string code at -O2 (GCC bug 105329). Clang (the
# sanitizer and fuzzing builds) calls a lambda's unused `this` capture an error, which g++ requires in places.
function(gecko_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    $<$<CXX_COMPILER_ID:Clang>:-Wno-unused-lambda-capture>)
endfunction()

option(GECKO_UNITY "Compile the sources of each library and test folder together, in batches" ON)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The sources of a target are compiled together, in batches of eight, so that what they include (the standard
# library, JSON, spdlog, GoogleTest, the game's headers) is parsed and its inline code generated once per batch:
# most of a source's compile time, and most of a cold build. Names at file scope (static, or in an unnamed
# namespace) must therefore differ between the target's sources: cmake/FileScopeNames.py checks every pair before
# the target compiles, since the batches shift as sources come and go.
# (g++ takes a source included in a batch for a header, and would warn of its types in an unnamed namespace.)
# clang (the checked build) also precompiles the headers most sources include, and ARGN for this target; g++
# gains nothing from it here (its time goes into code generation).
option(GECKO_PCH "Precompile the common headers in clang builds" ON)
set(GECKO_PCH_HEADERS <algorithm> <array> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <unordered_map> <utility> <vector> <fmt/format.h> <spdlog/spdlog.h> <nlohmann/json.hpp>)
function(gecko_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${GECKO_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  if(GECKO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} PRIVATE ${GECKO_PCH_HEADERS} ${ARGN})
  endif()
  if(NOT GECKO_UNITY)
    return()
  endif()
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(own)
  foreach(src ${srcs})
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE)
    string(FIND "${src}" "${CMAKE_BINARY_DIR}/" generated)
    if(src MATCHES "\\.cpp$" AND NOT generated EQUAL 0)
      list(APPEND own ${src})
    endif()
  endforeach()
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.names-checked)
  list(JOIN own "\n" content)
  file(GENERATE OUTPUT ${listing} CONTENT "${content}\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/FileScopeNames.py ${target} ${stamp} ${listing}
            ${CMAKE_SOURCE_DIR}
    DEPENDS ${own} ${listing} ${CMAKE_SOURCE_DIR}/cmake/FileScopeNames.py
    COMMENT "Checking that the file-scope names of ${target} differ"
    VERBATIM)
  add_custom_target(${target}_names DEPENDS ${stamp})
  add_dependencies(${target} ${target}_names)
endfunction()

# A test executable from every .cpp in a folder under tests/.
function(gecko_test_dir name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE gecko_game_all gecko_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  # A tool library named after the test folder (gecko_<area>_lib) is linked in too.
  string(REGEX REPLACE "^tests_" "" area ${name})
  if(TARGET gecko_${area}_lib)
    target_link_libraries(${name} PRIVATE gecko_${area}_lib)
  endif()
  target_compile_definitions(${name} PRIVATE GECKO_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gecko_unity(${name} <gtest/gtest.h> <gmock/gmock.h>)
  gecko_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests splits a PROPERTIES list, so the environment is set on the discovered tests afterwards.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  file(WRITE ${env_file}
    "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
