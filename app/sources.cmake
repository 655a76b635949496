target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cellwrightapplication.h
  ${CMAKE_CURRENT_LIST_DIR}/cellwrightapplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startupfiles.h
  ${CMAKE_CURRENT_LIST_DIR}/startupfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowplacement.h
  ${CMAKE_CURRENT_LIST_DIR}/windowplacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stylesetup.cpp)
