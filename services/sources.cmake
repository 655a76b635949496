target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cw.h
  ${CMAKE_CURRENT_LIST_DIR}/cw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frameextraction.h
  ${CMAKE_CURRENT_LIST_DIR}/frameextraction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwformats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwexports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwimagequeries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwframeitem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwprojects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwdesktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qmlutil.h
  ${CMAKE_CURRENT_LIST_DIR}/qmlutil.cpp)
