# Confinement of the helper processes: system-call filters (libseccomp) and
# Landlock file-system rules. No Qt: the ffmpeg launcher is built from it alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)

add_library(cellwright_sandbox STATIC
  ${CMAKE_CURRENT_LIST_DIR}/landlock.h
  ${CMAKE_CURRENT_LIST_DIR}/landlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elfinterpreter.h
  ${CMAKE_CURRENT_LIST_DIR}/elfinterpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seccompfilter.h
  ${CMAKE_CURRENT_LIST_DIR}/syscallfilters.h
  ${CMAKE_CURRENT_LIST_DIR}/decoderfilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegfilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launcherprotocol.h)
target_include_directories(cellwright_sandbox PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cellwright_sandbox PUBLIC PkgConfig::SECCOMP)
