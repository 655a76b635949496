# Decoding untrusted pictures in a separate process (see app/decodermain.cpp).
target_sources(cellwright_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decoderchannel.h
  ${CMAKE_CURRENT_LIST_DIR}/decoderchannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decoderprocess.h
  ${CMAKE_CURRENT_LIST_DIR}/decoderprocess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decoderpool.h
  ${CMAKE_CURRENT_LIST_DIR}/decoderpool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decodeprotocol.h
  ${CMAKE_CURRENT_LIST_DIR}/decodeprotocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decoderserver.h
  ${CMAKE_CURRENT_LIST_DIR}/decoderserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sparebuffers.h
  ${CMAKE_CURRENT_LIST_DIR}/sparebuffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trespass.h
  ${CMAKE_CURRENT_LIST_DIR}/trespass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isolateddecoding.h
  ${CMAKE_CURRENT_LIST_DIR}/isolateddecoding.cpp)
