# Assembles the game folder: Config.cfg at its root, the hand-written data/ tree
# beside the generated content, and the folders the game writes into (logs,
# screenshots, saved cities).
file(GLOB_RECURSE BX_DATA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
set(BX_GAME_STAMP ${CMAKE_BINARY_DIR}/game_data.stamp)
add_custom_command(OUTPUT ${BX_GAME_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GAME_DIR}/data/LogFiles
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GAME_DIR}/data/screenshots
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GAME_DIR}/data/cities
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data ${BX_GAME_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E touch ${BX_GAME_STAMP}
  DEPENDS ${BX_DATA_FILES}
  COMMENT "Assembling the game folder")
add_custom_target(game_folder ALL DEPENDS ${BX_GAME_STAMP})
if(EXISTS ${PROJECT_SOURCE_DIR}/data/Config.cfg)
  add_custom_command(TARGET game_folder POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/data/Config.cfg ${BX_GAME_DIR}/Config.cfg)
endif()

# Pack001.pkg at the game folder's root: the game's own package code packs the
# content folders (generated and hand-written) once both are in place, and
# again whenever either changes.
set(BX_PACKAGE ${BX_GAME_DIR}/Pack001.pkg)
add_custom_command(OUTPUT ${BX_PACKAGE}
  COMMAND bxpack generate -q
  WORKING_DIRECTORY ${BX_GAME_DIR}
  DEPENDS bxpack ${BX_GAME_STAMP} ${CMAKE_BINARY_DIR}/game_content.stamp
  COMMENT "Packing the game folder's content into Pack001.pkg")
add_custom_target(game_package ALL DEPENDS ${BX_PACKAGE})
add_dependencies(game_package game_folder game_content)

# The whole game folder (executable, settings, data, generated content and
# package): the test and benchmark programs depend on it, so building one of
# them alone never leaves them reading a stale or missing folder.
add_custom_target(game)
add_dependencies(game game_package)
if(TARGET BrontaxOnline)
  add_dependencies(game BrontaxOnline)
endif()
