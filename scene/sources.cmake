# Pictures for frames without a scene: the decoded-picture cache, sizes for
# imports and the trimming service.
target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/objectcache.h
  ${CMAKE_CURRENT_LIST_DIR}/picturecache.h
  ${CMAKE_CURRENT_LIST_DIR}/picturecache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qimagemodelitem.h
  ${CMAKE_CURRENT_LIST_DIR}/qimagemodelitem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qdeadspace.h
  ${CMAKE_CURRENT_LIST_DIR}/qdeadspace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picturemeasure.h
  ${CMAKE_CURRENT_LIST_DIR}/picturemeasure.cpp)
# The scene's side: the image provider and the items Qt Quick draws.
target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/imageprovider.h
  ${CMAKE_CURRENT_LIST_DIR}/imageprovider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tileimage.h
  ${CMAKE_CURRENT_LIST_DIR}/tileimage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checkerfill.h
  ${CMAKE_CURRENT_LIST_DIR}/checkerfill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checkerpatternnode.h
  ${CMAKE_CURRENT_LIST_DIR}/checkerpatternnode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tilenumbers.h
  ${CMAKE_CURRENT_LIST_DIR}/tilenumbers.cpp)
