# The engine stands on the libraries below it only: every quoted #include in engine/ must name a file in
# engine/ (from engine/ or beside the including file), in imageio/ or in forms/. Anything else (the
# app, the data layer, the host window, a tool's folder, or a flat name that only some other target's
# include path resolves) fails, naming the file and the line. Within bubblescope, a stage folder takes
# another stage only through that stage's face, the header named after its folder
# (bubblescope/paper/paper.h): what lies behind a face may change without the other stages noticing.
#   cmake -DROOT=<repository> -P engine/include_boundary.cmake
if(NOT ROOT)
  message(FATAL_ERROR "give -DROOT=<repository>")
endif()
file(GLOB_RECURSE sources "${ROOT}/engine/*.h" "${ROOT}/engine/*.hpp" "${ROOT}/engine/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  get_filename_component(here "${source}" DIRECTORY)
  set(stage "")
  if(source MATCHES "/engine/bubblescope/([a-z_]+)/[^/]+$")
    set(stage "${CMAKE_MATCH_1}")
  endif()
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      if(name MATCHES "^(imageio|forms)/" AND EXISTS "${ROOT}/${name}")
        continue()
      endif()
      if(stage AND name MATCHES "^bubblescope/([a-z_]+)/([a-z_]+)\\.h$"
         AND NOT CMAKE_MATCH_1 STREQUAL stage AND NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
        # another stage's insides: fall through to the fault below
      elseif(EXISTS "${ROOT}/engine/${name}" OR EXISTS "${here}/${name}")
        continue()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<((tools|app|omr_data|omr_domain|host|design_system)/[^>]+)>")
      set(name "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    file(RELATIVE_PATH shown "${ROOT}" "${source}")
    string(APPEND faults "\n  ${shown}: ${line}")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "the engine includes what is not below it, or another stage's insides:${faults}")
endif()
list(LENGTH sources count)
message(STATUS "engine include boundary: ${count} files include only engine/, imageio/ and forms/, other stages by their faces")
