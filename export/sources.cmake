target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/atlasdata.h
  ${CMAKE_CURRENT_LIST_DIR}/atlasdata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exportrecord.h
  ${CMAKE_CURRENT_LIST_DIR}/exportrecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/framefiles.h
  ${CMAKE_CURRENT_LIST_DIR}/framefiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/framepicture.h
  ${CMAKE_CURRENT_LIST_DIR}/framepicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orderedframewriter.h
  ${CMAKE_CURRENT_LIST_DIR}/orderedframewriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/moviecommand.h
  ${CMAKE_CURRENT_LIST_DIR}/moviecommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movieoutput.h
  ${CMAKE_CURRENT_LIST_DIR}/movieoutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imageutil.h
  ${CMAKE_CURRENT_LIST_DIR}/imageutil.cpp)
