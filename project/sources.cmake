find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

target_sources(cellwright_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/projectarchive.h
  ${CMAKE_CURRENT_LIST_DIR}/projectarchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projectfile.h
  ${CMAKE_CURRENT_LIST_DIR}/projectfile.cpp)
target_link_libraries(cellwright_core PUBLIC PkgConfig::LIBZIP)
