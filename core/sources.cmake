# The ground floor: names, limits and the error records every other room may use.
target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keys.h
  ${CMAKE_CURRENT_LIST_DIR}/limits.h
  ${CMAKE_CURRENT_LIST_DIR}/errorreporting.h
  ${CMAKE_CURRENT_LIST_DIR}/errorreporting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installlayout.h
  ${CMAKE_CURRENT_LIST_DIR}/installlayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pluralforms.h
  ${CMAKE_CURRENT_LIST_DIR}/pluralforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/programhost.h
  ${CMAKE_CURRENT_LIST_DIR}/programhost.cpp)
