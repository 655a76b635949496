# The document: the frame list with its layout rules, and its undo history.
target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/framerecord.h
  ${CMAKE_CURRENT_LIST_DIR}/framerecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/poweroftwo.h
  ${CMAKE_CURRENT_LIST_DIR}/poweroftwo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/undostack.h
  ${CMAKE_CURRENT_LIST_DIR}/undostack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/undohistory.h
  ${CMAKE_CURRENT_LIST_DIR}/undohistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/framecommands.h
  ${CMAKE_CURRENT_LIST_DIR}/framecommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imagetilemodel.h
  ${CMAKE_CURRENT_LIST_DIR}/imagetilemodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imagetilemodellayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frametrimming.h
  ${CMAKE_CURRENT_LIST_DIR}/frametrimming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exportdata.h
  ${CMAKE_CURRENT_LIST_DIR}/exportdata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectdocument.h
  ${CMAKE_CURRENT_LIST_DIR}/projectdocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/importqueue.h
  ${CMAKE_CURRENT_LIST_DIR}/importqueue.cpp)
# The history as the interface's scripts push to it.
target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scriptundomanager.h
  ${CMAKE_CURRENT_LIST_DIR}/scriptundomanager.cpp)
