# data/kvtfiles/* go to _kvtfiles, data/songs/* to songs.
if(EXISTS ${SRC}/kvtfiles)
  file(COPY ${SRC}/kvtfiles/ DESTINATION ${DST}/_kvtfiles)
endif()
if(EXISTS ${SRC}/songs)
  file(COPY ${SRC}/songs/ DESTINATION ${DST}/songs)
endif()
