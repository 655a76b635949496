target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegdiscovery.h
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegdiscovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegconverter.h
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegconverter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ffmpeglaunch.h
  ${CMAKE_CURRENT_LIST_DIR}/ffmpeglaunch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegoutput.h
  ${CMAKE_CURRENT_LIST_DIR}/ffmpegoutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ifileformat.h
  ${CMAKE_CURRENT_LIST_DIR}/supported.h
  ${CMAKE_CURRENT_LIST_DIR}/iconverter.h
  ${CMAKE_CURRENT_LIST_DIR}/iconverter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/converters.h
  ${CMAKE_CURRENT_LIST_DIR}/converters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/getfic.h
  ${CMAKE_CURRENT_LIST_DIR}/getfic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freeimagehandles.h
  ${CMAKE_CURRENT_LIST_DIR}/filebuffer.h
  ${CMAKE_CURRENT_LIST_DIR}/filebuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filereplacement.h
  ${CMAKE_CURRENT_LIST_DIR}/filereplacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replacementset.h
  ${CMAKE_CURRENT_LIST_DIR}/replacementset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saveplaceproblem.h
  ${CMAKE_CURRENT_LIST_DIR}/saveplaceproblem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unreadablepicture.h
  ${CMAKE_CURRENT_LIST_DIR}/unreadablepicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inputfile.h
  ${CMAKE_CURRENT_LIST_DIR}/inputfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fileidentity.h
  ${CMAKE_CURRENT_LIST_DIR}/fileidentity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jsonscan.h
  ${CMAKE_CURRENT_LIST_DIR}/colourbitmap.h
  ${CMAKE_CURRENT_LIST_DIR}/colourbitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmapdecoding.h
  ${CMAKE_CURRENT_LIST_DIR}/bitmapdecoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decodedimage.h
  ${CMAKE_CURRENT_LIST_DIR}/decodedimage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmapfromimage.h
  ${CMAKE_CURRENT_LIST_DIR}/bitmapfromimage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmapwriting.h
  ${CMAKE_CURRENT_LIST_DIR}/bitmapwriting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/savefailure.h
  ${CMAKE_CURRENT_LIST_DIR}/pngrowfilter.h
  ${CMAKE_CURRENT_LIST_DIR}/pngrowfilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deflatepieces.h
  ${CMAKE_CURRENT_LIST_DIR}/deflatepieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pngstripes.h
  ${CMAKE_CURRENT_LIST_DIR}/pngstripes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pngfromimage.h
  ${CMAKE_CURRENT_LIST_DIR}/pngfromimage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/composingrows.h
  ${CMAKE_CURRENT_LIST_DIR}/composingrows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freeimageconverter.h
  ${CMAKE_CURRENT_LIST_DIR}/freeimageconverter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decodedahead.h
  ${CMAKE_CURRENT_LIST_DIR}/decodedahead.cpp)

# PNG pictures are compressed by libdeflate (deflatepieces.h).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(cellwright_base PUBLIC PkgConfig::LIBDEFLATE)
