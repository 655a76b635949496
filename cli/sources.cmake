# cellwright-cli's own code, on cellwright_base alone.
target_sources(cellwright-cli PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/commandlineoptions.h
  ${CMAKE_CURRENT_LIST_DIR}/commandlineoptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commandlinereports.h
  ${CMAKE_CURRENT_LIST_DIR}/commandlinereports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commandlinedocument.h
  ${CMAKE_CURRENT_LIST_DIR}/commandlinedocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commandlinerun.h
  ${CMAKE_CURRENT_LIST_DIR}/commandlinerun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputcheck.h
  ${CMAKE_CURRENT_LIST_DIR}/outputcheck.cpp)
