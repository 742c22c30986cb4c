# Assembles the data folder beside the program: the generator's pictures and
# sounds, the authored files of data/ and the demo charts.
if(TARGET kvt_datagen)
  file(GLOB_RECURSE kvt_data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/_kvtfiles/.stamp
    COMMAND kvt_datagen ${CMAKE_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/data -DDST=${CMAKE_BINARY_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/copy_data.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/_kvtfiles/.stamp
    DEPENDS kvt_datagen ${kvt_data_files} ${CMAKE_SOURCE_DIR}/cmake/copy_data.cmake
    COMMENT "Assembling _kvtfiles and songs")
  add_custom_target(kvt_data ALL DEPENDS ${CMAKE_BINARY_DIR}/_kvtfiles/.stamp)
endif()
if(kvt_main_srcs)
  # The entry lives in kvt_main, the top layer; the linker takes main from it.
  add_executable(kelvtorvix ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(kelvtorvix PRIVATE kvt_main)
  if(TARGET kvt_data)
    add_dependencies(kelvtorvix kvt_data)
  endif()
endif()
