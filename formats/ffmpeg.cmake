# The ffmpeg side of the formats: program discovery and the movie converter.
target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegdiscovery.h
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegdiscovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegconverter.h
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegconverter.cpp)
