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

option(GECKO_UNITY_TESTS "Compile the sources of a test folder together" ON)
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
  # The sources of a folder are compiled together, in batches of eight, so that what they include (GoogleTest, the
  # game's headers) is parsed and its inline code generated once per batch: most of a test source's compile time.
  # Names at file scope (static, or in an unnamed namespace) must therefore differ between the folder's sources.
  # (g++ takes a source included in a batch for a header, and would warn of its fixtures in an unnamed namespace.)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${GECKO_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
  if(GECKO_UNITY_TESTS)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  gecko_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests splits a PROPERTIES list, so the environment is set on the discovered tests afterwards.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  file(WRITE ${env_file}
    "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
