target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/heapreuse.h
  ${CMAKE_CURRENT_LIST_DIR}/processors.h
  ${CMAKE_CURRENT_LIST_DIR}/processors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/heapreuse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/missingpictures.h
  ${CMAKE_CURRENT_LIST_DIR}/missingpictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ownedtemporaries.h
  ${CMAKE_CURRENT_LIST_DIR}/ownedtemporaries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temporaryorigins.h
  ${CMAKE_CURRENT_LIST_DIR}/temporaryorigins.cpp)
# The scripts' futures need the script engine.
target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/quickfuture.h
  ${CMAKE_CURRENT_LIST_DIR}/quickfuture.cpp)
