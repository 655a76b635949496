find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/framekeys.h
  ${CMAKE_CURRENT_LIST_DIR}/framepaste.h
  ${CMAKE_CURRENT_LIST_DIR}/framepaste.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectarchive.h
  ${CMAKE_CURRENT_LIST_DIR}/projectarchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectfile.h
  ${CMAKE_CURRENT_LIST_DIR}/projectfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectkeys.h
  ${CMAKE_CURRENT_LIST_DIR}/projectopen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projecttext.h
  ${CMAKE_CURRENT_LIST_DIR}/projecttext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picturecheck.h
  ${CMAKE_CURRENT_LIST_DIR}/picturecheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recovery.h
  ${CMAKE_CURRENT_LIST_DIR}/recovery.cpp)
target_link_libraries(cellwright_base PUBLIC PkgConfig::LIBZIP)
