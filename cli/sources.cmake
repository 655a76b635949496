target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/commandlineoptions.h
  ${CMAKE_CURRENT_LIST_DIR}/commandlineoptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commandlinerun.h
  ${CMAKE_CURRENT_LIST_DIR}/commandlinerun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputcheck.h
  ${CMAKE_CURRENT_LIST_DIR}/outputcheck.cpp)
