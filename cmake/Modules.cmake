# Warnings are errors on our own code only.
# g++ 12 reports false -Wrestrict hits inside libstdc++'s string code at -O2 (GCC bug 105329).
function(gecko_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-restrict)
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
  gecko_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests splits a PROPERTIES list, so the environment is set on the discovered tests afterwards.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  file(WRITE ${env_file}
    "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
