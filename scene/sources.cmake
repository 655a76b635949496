target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/objectcache.h
  ${CMAKE_CURRENT_LIST_DIR}/imageprovider.h
  ${CMAKE_CURRENT_LIST_DIR}/imageprovider.cpp)
