# Services without scripts: animated files broken into frames, the format
# lists, projects saved and opened on the thread pool, and their records.
target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frameextraction.h
  ${CMAKE_CURRENT_LIST_DIR}/frameextraction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animationimport.h
  ${CMAKE_CURRENT_LIST_DIR}/animationimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formatlists.h
  ${CMAKE_CURRENT_LIST_DIR}/formatlists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectjobs.h
  ${CMAKE_CURRENT_LIST_DIR}/projectjobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectrecords.h
  ${CMAKE_CURRENT_LIST_DIR}/projectrecords.cpp)
# The CW service object the window's scripts call, on top of them.
target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cw.h
  ${CMAKE_CURRENT_LIST_DIR}/cw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwformats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwexports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwimagequeries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwframeitem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwprojects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cwdesktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectrecordsforscripts.h
  ${CMAKE_CURRENT_LIST_DIR}/projectrecordsforscripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qmlutil.h
  ${CMAKE_CURRENT_LIST_DIR}/qmlutil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progresslog.h
  ${CMAKE_CURRENT_LIST_DIR}/progresslog.cpp)
