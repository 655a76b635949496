target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegdiscovery.h
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegdiscovery.cpp)
