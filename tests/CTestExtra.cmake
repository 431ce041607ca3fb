# Whole-program checks that run the built game binary.
add_test(NAME game_headless_smoke
  COMMAND ${CMAKE_SOURCE_DIR}/tests/smoke/headless.sh $<TARGET_FILE:gecko-getaway>)
set_tests_properties(game_headless_smoke PROPERTIES TIMEOUT 120
  ENVIRONMENT "GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")
add_test(NAME game_home_smoke
  COMMAND ${CMAKE_SOURCE_DIR}/tests/smoke/home.sh $<TARGET_FILE:gecko-getaway>)
set_tests_properties(game_home_smoke PROPERTIES TIMEOUT 120
  ENVIRONMENT "GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")

add_test(NAME services_never_answer
  COMMAND ${CMAKE_SOURCE_DIR}/tests/services/never_answer.sh $<TARGET_FILE:gecko-getaway>)
set_tests_properties(services_never_answer PROPERTIES TIMEOUT 120
  ENVIRONMENT "GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")
add_test(NAME services_game_delivery
  COMMAND ${CMAKE_SOURCE_DIR}/tests/services/game_delivery.sh $<TARGET_FILE:gecko-getaway>)
set_tests_properties(services_game_delivery PROPERTIES TIMEOUT 120
  ENVIRONMENT "GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")
add_test(NAME services_consent_window
  COMMAND ${CMAKE_SOURCE_DIR}/tests/services/consent_window.sh $<TARGET_FILE:gecko-getaway>)
set_tests_properties(services_consent_window PROPERTIES TIMEOUT 120
  ENVIRONMENT "GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")

# The installed game, in a temporary prefix, plays a level from another working folder.
add_test(NAME game_installed
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/installed_game.sh ${CMAKE_BINARY_DIR})
set_tests_properties(game_installed PROPERTIES TIMEOUT 120)
add_test(NAME game_save_transfer_smoke
  COMMAND ${CMAKE_SOURCE_DIR}/tests/smoke/savetransfer.sh $<TARGET_FILE:gecko-getaway>)
set_tests_properties(game_save_transfer_smoke PROPERTIES TIMEOUT 180
  ENVIRONMENT "GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")
add_test(NAME services_levels_delivery
  COMMAND ${CMAKE_SOURCE_DIR}/tests/services/levels_delivery.sh $<TARGET_FILE:gecko-getaway>)
set_tests_properties(services_levels_delivery PROPERTIES TIMEOUT 300
  ENVIRONMENT "GECKO_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")
