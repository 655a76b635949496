target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/type.h
  ${CMAKE_CURRENT_LIST_DIR}/type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bufferfile.h
  ${CMAKE_CURRENT_LIST_DIR}/bufferfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/buffer.h
  ${CMAKE_CURRENT_LIST_DIR}/buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixelformat.h
  ${CMAKE_CURRENT_LIST_DIR}/valuecounter.h
  ${CMAKE_CURRENT_LIST_DIR}/image.h
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imagebitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imageiteration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imagetrim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imagecopy.cpp)
